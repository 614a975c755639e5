/*
 * Tests the booking table in memory and how it is written back to the account file. Table, booking
 * count and open file are shared state behind free functions, and bookings are addressed from 1.
 * OpenWith keeps the needed order: write the file, open it, then load. Since the table may hold
 * less than the file does, many checks compare raw bytes after a save to see that records and
 * stray bytes outside the table survive, or are cut where a deletion asks for it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "account/account_file.h"
#include "account/booking_table.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "support/fixtures.h"
#include "support/scenario.h"

namespace {
// The balance is taken as given, not computed, so the caller has to pass one that fits the chain,
// or a wrong one on purpose.
BookingRecord Booking(int nr, int64_t inCents, int64_t outCents, int64_t balanceCents) {
    BookingRecord r;
    r.NR = static_cast<int16_t>(nr);
    r.DATUM = "010195";
    r.VERWENDUNGSZWECK = "Buchung " + std::to_string(nr);
    r.EINNAHMEN = Real48::FromCents(inCents);
    r.AUSGABEN = Real48::FromCents(outCents);
    r.KONTOSTAND = Real48::FromCents(balanceCents);
    return r;
}

// n chained bookings of +10.00 each, then `partial` bytes that are no record.
std::vector<uint8_t> AccountBytes(int n, int partial = 0) {
    std::vector<BookingRecord> bookings;
    // Every booking adds 1000 cents, so booking i has the balance i times 10.00; the tests below
    // rely on this.
    for (int i = 1; i <= n; ++i) bookings.push_back(Booking(i, 1000, 0, 1000 * i));
    std::vector<uint8_t> tail;
    // The bytes differ from each other, so a tail that was shifted or partly overwritten would not
    // compare equal.
    for (int i = 0; i < partial; ++i) tail.push_back(static_cast<uint8_t>(0xA0 + i));
    return KonFile(bookings, tail);
}

std::string Cents(Real48 v) { return FormatFixed(v, 1, 2); }

void OpenWith(Scenario& s, const std::vector<uint8_t>& bytes) {
    s.WriteFile("KONTO.KON", bytes);
    // A failed ASSERT returns from this helper only: LoadBookings is skipped, but the calling test
    // goes on with the failure recorded.
    ASSERT_TRUE(OpenAccountFile("KONTO.KON"));
    LoadBookings();
}
}  // namespace

TEST(BookingTable, AnEmptyAccountLoadsEmpty) {
    Scenario s;
    OpenWith(s, {});
    EXPECT_EQ(BookingCount(), 0);
    EXPECT_EQ(FileRecordCount(), 0);
    EXPECT_TRUE(LastBalance().IsZero());
}

TEST(BookingTable, ATrailingPartialRecordIsNotLoadedAndSurvivesTheSave) {
    Scenario s;
    std::vector<uint8_t> old = AccountBytes(3, 17);
    OpenWith(s, old);
    EXPECT_EQ(BookingCount(), 3);
    EXPECT_EQ(FileRecordCount(), 3);
    EXPECT_EQ(Cents(LastBalance()), "30.00");
    BookingAt(2).VERWENDUNGSZWECK = "Miete";
    SaveBookings();
    std::vector<uint8_t> now = s.ReadFile("KONTO.KON");
    ASSERT_EQ(now.size(), old.size());
    EXPECT_TRUE(std::equal(now.end() - 17, now.end(), old.end() - 17));
    // Booking 2 of the table is the second record of the file, hence the offset of one record.
    EXPECT_EQ(DecodeBooking(&now[BookingRecordSize]).VERWENDUNGSZWECK, "Miete");
}

TEST(BookingTable, SavingFewerBookingsKeepsTheRecordsBehind) {
    Scenario s;
    std::vector<uint8_t> old = AccountBytes(5, 4);
    OpenWith(s, old);
    // Lowering the count does not shorten the file on SaveBookings: records 3 to 5 and the 4 stray
    // bytes stay. The comparison begins at record 2, which was saved unchanged.
    SetBookingCount(2);
    BookingAt(1).VERWENDUNGSZWECK = "neu";
    SaveBookings();
    std::vector<uint8_t> now = s.ReadFile("KONTO.KON");
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(DecodeBooking(now.data()).VERWENDUNGSZWECK, "neu");
    EXPECT_TRUE(std::equal(now.begin() + BookingRecordSize, now.end(), old.begin() + BookingRecordSize));
}

TEST(BookingTable, SavingMoreBookingsGrowsTheFile) {
    Scenario s;
    OpenWith(s, AccountBytes(1));
    SetBookingCount(2);
    BookingAt(2) = Booking(2, 0, 250, 750);
    SaveBookings();
    ASSERT_EQ(s.ReadFile("KONTO.KON").size(), 2u * BookingRecordSize);
    // Loading again shows that the new booking came from the file and not from what the table
    // still held.
    LoadBookings();
    EXPECT_EQ(BookingCount(), 2);
    EXPECT_EQ(Cents(LastBalance()), "7.50");
}

TEST(BookingTable, TheDeletionCutsTheFileBehindTheBookings) {
    Scenario s;
    OpenWith(s, AccountBytes(4, 9));
    SetBookingCount(3);
    // Unlike SaveBookings, this drops what lies behind the bookings, here the fourth record and
    // the 9 stray bytes.
    SaveBookingsTruncated();
    EXPECT_EQ(s.ReadFile("KONTO.KON").size(), 3u * BookingRecordSize);
}

TEST(BookingTable, AFileBeyondTheCapacityFillsTheTableAndLosesNothing) {
    Scenario s;
    std::vector<uint8_t> old = AccountBytes(603, 5);
    OpenWith(s, old);
    EXPECT_EQ(BookingCount(), BookingCapacity);
    // FileRecordCount stops at the capacity, while CountAccountRecords sees all 603 records in the
    // file.
    EXPECT_EQ(FileRecordCount(), BookingCapacity);
    EXPECT_EQ(CountAccountRecords(), 603);
    SaveBookings();
    EXPECT_EQ(s.ReadFile("KONTO.KON"), old);

    // Two deletions in a row: the records that never reached the table stay behind.
    const size_t tail = 3 * BookingRecordSize + 5;
    // The second round matters: after the first, the unloaded tail has moved up to directly behind
    // record 599, so the save must look for it there and not behind record 600 again.
    for (int count : {599, 598}) {
        SCOPED_TRACE(count);
        SetBookingCount(count);
        SaveBookingsTruncated();
        std::vector<uint8_t> now = s.ReadFile("KONTO.KON");
        ASSERT_EQ(now.size(), static_cast<size_t>(count) * BookingRecordSize + tail);
        EXPECT_TRUE(std::equal(now.end() - static_cast<ptrdiff_t>(tail), now.end(), old.end() - static_cast<ptrdiff_t>(tail)));
    }
}

TEST(BookingTable, RechainingRecomputesTheBalancesBehindAChange) {
    Scenario s;
    OpenWith(s, AccountBytes(4));
    // Booking 2 now ends at 10.00 + 10.00 - 25.00 = -5.00, and bookings 3 and 4 follow with 5.00
    // and 15.00.
    BookingAt(2).AUSGABEN = Real48::FromCents(2500);       // 10.00 in, 25.00 out
    BookingAt(2).KONTOSTAND = Real48::FromCents(-500);
    RechainFrom(2);
    EXPECT_EQ(Cents(BookingAt(1).KONTOSTAND), "10.00");
    EXPECT_EQ(Cents(BookingAt(3).KONTOSTAND), "5.00");
    EXPECT_EQ(Cents(BookingAt(4).KONTOSTAND), "15.00");

    // The copy brings along the balance 15.00 and gets a wrong number. Renumbering everything must
    // ignore both and start from zero, which gives booking 1 its own 10.00 again.
    BookingAt(1) = BookingAt(4);                           // as if rows had moved up
    BookingAt(1).NR = 9;
    SetBookingCount(3);
    RenumberAndRechainAll();
    const char* balances[] = {"10.00", "-5.00", "5.00"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BookingAt(i).NR, i);
        EXPECT_EQ(Cents(BookingAt(i).KONTOSTAND), balances[i - 1]);
    }
}

TEST(BookingTable, ResetEmptiesTheTable) {
    Scenario s;
    OpenWith(s, AccountBytes(2));
    ResetBookingTable();
    EXPECT_EQ(BookingCount(), 0);
    EXPECT_EQ(FileRecordCount(), 0);
    EXPECT_EQ(BookingAt(1).DATUM, "000000");
}

using BookingTableDeathTest = testing::Test;

TEST(BookingTableDeathTest, AFailedSaveEndsTheProgramAndKeepsTheOldFile) {
    Scenario s;
    std::vector<uint8_t> old = AccountBytes(3, 7);
    OpenWith(s, old);
    BookingAt(1).VERWENDUNGSZWECK = "nie gespeichert";
    // Without an exit hook the run-time error ends the process itself, which EXPECT_EXIT needs to
    // see.
    SetExitHook(nullptr);
    auto failReplace = [](const char* op, const std::string&) { return std::string(op) == "replace" ? 101 : 0; };
    // The statement runs in a child process, so neither the fault hook nor the exit touches this
    // one. What the child did to the file on disk is visible here, though, and the comparison
    // below depends on that.
    EXPECT_EXIT({ SetFileFaultHook(failReplace); SaveBookings(); }, testing::ExitedWithCode(101),
                "Runtime error 101 at SaveBookings\n.*KONTO.KON");
    EXPECT_EXIT({ SetFileFaultHook(failReplace); SaveBookingsTruncated(); }, testing::ExitedWithCode(101),
                "at SaveBookingsTruncated");
    EXPECT_EQ(s.ReadFile("KONTO.KON"), old);
    CloseAccountFile();
    // With no account file open, loading is a run-time error of its own, 103, rather than an empty
    // table.
    EXPECT_EXIT(LoadBookings(), testing::ExitedWithCode(103), "at LoadBookings");
}

namespace {
// At namespace scope, so that the callback can count without capturing anything.
int BookedCalls = 0;
}  // namespace

TEST(BookingTable, PlannedBookingsAreAppendedNumberedAndChainedUpToTheCapacity) {
    Scenario s;
    // Leaves room for two of the three planned bookings; the third is not taken, and the return
    // value tells how many were.
    OpenWith(s, AccountBytes(BookingCapacity - 2));
    std::vector<PlannedBooking> planned(3);
    for (size_t i = 0; i < planned.size(); ++i) {
        planned[i].DATUM = "0" + std::to_string(i + 1) + "0295";
        planned[i].VERWENDUNGSZWECK = "Import " + std::to_string(i + 1);
        planned[i].EINNAHMEN = Real48::FromCents(i == 1 ? 0 : 250);
        planned[i].AUSGABEN = Real48::FromCents(i == 1 ? 1000 : 0);
    }
    BookedCalls = 0;
    EXPECT_EQ(AppendBookings(planned, [] { ++BookedCalls; }), 2);
    EXPECT_EQ(BookedCalls, 2);
    ASSERT_EQ(BookingCount(), BookingCapacity);
    const BookingRecord& first = BookingAt(BookingCapacity - 1);
    EXPECT_EQ(first.NR, BookingCapacity - 1);
    EXPECT_EQ(first.DATUM, "010295");
    EXPECT_EQ(first.VERWENDUNGSZWECK, "Import 1");
    // 598 bookings of 10.00 make 5980.00; the first import adds 2.50, and the second takes 10.00
    // away, leaving 5972.50.
    EXPECT_EQ(Cents(first.KONTOSTAND), "5982.50");
    EXPECT_EQ(BookingAt(BookingCapacity).NR, BookingCapacity);
    EXPECT_EQ(Cents(LastBalance()), "5972.50");
    EXPECT_EQ(AppendBookings(planned), 0) << "a full table takes none";

    // In an empty table the numbering starts at 1 and the chain at zero, so the balance is just
    // the booking's own 2.50.
    ResetBookingTable();
    EXPECT_EQ(AppendBookings(std::span(planned).first(1)), 1);
    EXPECT_EQ(BookingAt(1).NR, 1);
    EXPECT_EQ(Cents(LastBalance()), "2.50");
}
