/*
 * Examines an account's bookings and its standing orders for damage and collects what it finds as
 * German text in a CheckResult. CheckAccountRecords creates the result and CheckStandingOrderBytes
 * adds to it. RepairedAccountBytes takes the first broken balance from the result and returns
 * corrected booking bytes, so it needs the result of the same account. The bytes and records
 * passed in stay unchanged.
 */
#include "cli/check.h"
#include <cmath>
#include "account/debiting.h"
#include "account/standing_orders.h"

namespace {
// The sign does not matter, and LargestAmount itself is already unusable.
bool Usable(Real48 v) { return std::fabs(v.Value()) < LargestAmount; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void CheckAmount(Real48 v, const std::string& where, const char* field, CheckResult& result) {
    if (Usable(v)) return;
    result.UnusableAmounts = true;
    result.Findings.push_back(where + ": " + field + " ist kein brauchbarer Betrag");
}

std::string Record(size_t i) { return "Datensatz " + std::to_string(i); }

// A length byte beyond the field's capacity: the screens cut the text and the next save
// rewrites the byte, so the file was damaged on the way here.
void CheckLength(uint8_t length, int capacity, const std::string& where, const char* field,
                 CheckResult& result) {
    if (length <= capacity) return;
    result.Findings.push_back(where + ": " + field + " mit L\x84nge " + std::to_string(length) +
                              " (h\x94" "chstens " + std::to_string(capacity) + ")");
}
}  // namespace

CheckResult CheckAccountRecords(const CliAccount& account, int currentYear) {
    CheckResult result;
    if (account.TrailingBytes != 0)
        result.Findings.push_back(account.File + ": " + std::to_string(account.TrailingBytes) +
                                  " Bytes hinter dem letzten ganzen Datensatz");
    // Zero stands for the balance before the first record, so record 1 is checked against its own
    // amounts alone.
    Real48 prev;
    bool prevUsable = true;
    for (size_t i = 1; i <= account.Records.size(); ++i) {
        const BookingRecord& r = account.Records[i - 1];
        std::string where = Record(i);
        if (r.NR != static_cast<int>(i)) {
            result.WrongNumbers = true;
            result.Findings.push_back(where + ": NR ist " + std::to_string(r.NR) + " statt " + std::to_string(i));
        }
        // The length bytes are taken from the raw record, as a decoded ShortString is already cut
        // to its capacity: a byte of 40 in a field of 6 decodes to 6 characters and would show
        // nothing. Bytes must therefore hold the records in the same order as Records.
        const uint8_t* bytes = &account.Bytes[(i - 1) * BookingRecordSize];
        CheckLength(bytes[BookingOffset::DATUM], r.DATUM.Capacity, where, "DATUM", result);
        CheckLength(bytes[BookingOffset::VERWENDUNGSZWECK], r.VERWENDUNGSZWECK.Capacity, where, "VERWENDUNGSZWECK", result);
        int d, m, y;
        // "000000" passes as a booking without a date; any other text must be readable as one.
        if (r.DATUM != "000000" && !BookingDate(r.DATUM.Text(), currentYear, d, m, y))
            result.Findings.push_back(where + ": DATUM " + Quoted(r.DATUM.Text()) + " ist kein Datum TTMMJJ");
        CheckAmount(r.EINNAHMEN, where, "EINNAHMEN", result);
        CheckAmount(r.AUSGABEN, where, "AUSGABEN", result);
        CheckAmount(r.KONTOSTAND, where, "KONTOSTAND", result);
        bool usable = Usable(r.EINNAHMEN) && Usable(r.AUSGABEN) && Usable(r.KONTOSTAND);
        // The expected balance comes from this record's amounts and the balance before it, so both
        // records must be usable. If record 5 has an unusable amount, 5 and 6 are not compared,
        // and the chain is taken up again at 7.
        if (usable && prevUsable) {
            Real48 expected = NextBalance(r, prev);
            // Half a cent of tolerance absorbs rounding: 100.004 against 100.00 passes, 100.01 is
            // a break.
            if (std::fabs(r.KONTOSTAND.Value() - expected.Value()) >= 0.005) {
                // Keeps the first break only. Records count from 1, so 0 is free to mean none.
                if (result.FirstBrokenChain == 0) result.FirstBrokenChain = static_cast<int>(i);
                result.Findings.push_back(where + ": KONTOSTAND " + Amount(r.KONTOSTAND) + " statt " +
                                          Amount(expected) + " (Kette gebrochen)");
            }
        }
        // Goes on from the stored balance, not the expected one, so one wrong balance is reported
        // once. With 100, then 150 instead of 120, then 160 after an income of 10, only the second
        // record is a finding.
        prev = r.KONTOSTAND;
        prevUsable = usable;
    }
    return result;
}

void CheckStandingOrderBytes(const std::vector<uint8_t>& bytes, CheckResult& result) {
    constexpr size_t FileBytes = size_t{StandingOrderSlots} * StandingOrderRecordSize;
    // A short file yields this one finding and no slot is read, as the loop below indexes the full
    // size without further tests. Bytes beyond the last slot are ignored.
    if (bytes.size() < FileBytes) {
        result.Findings.push_back("Dauerauftragsdatei: " + std::to_string(bytes.size()) + " Bytes statt " +
                                  std::to_string(FileBytes) + " (30 Eintr\x84ge)");
        return;
    }
    for (int k = 1; k <= StandingOrderSlots; ++k) {
        const uint8_t* rec = &bytes[static_cast<size_t>(k - 1) * StandingOrderRecordSize];
        std::string where = "Dauerauftrag " + std::to_string(k);
        for (const SlotField& f : SlotFields)
            if (f.TextCapacity > 0) CheckLength(rec[f.At], f.TextCapacity, where, f.Name, result);
        StandingOrderEntry e = DecodeStandingOrder(rec);
        // Date and period are judged only in a slot with a WANN; the amounts below are checked in
        // empty slots too.
        if (!e.WANN.Empty()) {
            if (!DebitReadsWann(e.WANN.Text()))
                result.Findings.push_back(where + ": WANN " + Quoted(e.WANN.Text()) + " ist kein Datum TT.MM.JJJJ");
            const std::string& art = e.ART.Text();
            if (art != "M" && art != "V" && art != "H" && art != "J")
                result.Findings.push_back(where + ": ART " + Quoted(art) + " ist keine Periode (M, V, H, J)");
        }
        CheckAmount(e.EINNAHMEN, where, SlotFields[SlotEinnahmen].Name, result);
        CheckAmount(e.AUSGABEN, where, SlotFields[SlotAusgaben].Name, result);
        if (k == 1) CheckAmount(e.CreditLimitField, where, SlotFields[SlotCreditLimit].Name, result);
        // Bytes without a tag are an older program's and no finding.
        for (const TaggedField& f : TaggedFields) {
            if (f.FirstSlotOnly && k != 1) continue;
            TaggedReading r = ReadTaggedField(e, f);
            if (r.State == TaggedState::Damaged)
                result.Findings.push_back(where + ": " + f.Name + " ist besch\x84" "digt (Kennung oder Pr\x81" "fwert)");
            else if (r.State == TaggedState::Insane)
                result.Findings.push_back(where + ": " + f.Name + " " + Quoted(r.Value) + " ist ung\x81ltig (" +
                                          f.SaneValues + ")");
        }
    }
}

// Works on a copy of the account's bytes. FirstBrokenChain counts from 1 and the record index from
// 0: a break at record 3 gives 2, so balances are recomputed from the third record on. Without a
// break the index is the record count, which leaves the balances alone, and only the numbers are
// renewed.
std::vector<uint8_t> RepairedAccountBytes(const CliAccount& account, const CheckResult& result) {
    std::vector<uint8_t> bytes = account.Bytes;
    size_t rechainFrom = result.FirstBrokenChain > 0 ? static_cast<size_t>(result.FirstBrokenChain - 1)
                                                     : account.Records.size();
    RenumberAndRechainRecords(bytes, 0, rechainFrom);
    return bytes;
}
