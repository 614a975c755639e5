#include "account/booking_entry.h"
#include "account/account_file.h"
#include "account/account_lock.h"
#include "account/booking_form.h"
#include "account/booking_table.h"
#include "account/current_account.h"
#include "account/debiting.h"
#include "account/save_retry.h"
#include "account/standing_orders.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "ui/dialogs.h"
#include "winkit/dialog_window.h"
#include "winkit/direct_write.h"
#include "winkit/dos.h"

namespace {
// What a hang-up or SIGTERM during the entry has to save. The action is armed only while the
// entry waits for the user: a run-time error inside the debiting or inside one of our own
// saves must end the program without another attempt to write.
struct EntryState {
    bool Registered = false;
    bool Armed = false;
    bool NewAccount = false;
    int Typing = 0;                        // NR of the booking whose form is open, else 0
};
EntryState Entry;

// Runs `write` with the action disarmed.
template <typename Write>
void Unarmed(Write write) {
    bool armed = Entry.Armed;
    Entry.Armed = false;
    write();
    Entry.Armed = armed;
}

void SaveTable() { Unarmed([] { SaveBookings(); }); }

// A new account abandoned in its first form goes again, with its standing-order file.
void DropNewAccount() {
    Unarmed([] {
        DeleteFile(StandingOrderPartner(AccountFileName()));   // first; a missing file is normal
        EraseAccountFile();
        SetAccountOpen(false);
    });
}

// Keeps what Esc in the open form would keep: the bookings before the one being typed.
void SaveOnTermination() {
    if (!Entry.Armed) return;
    Entry.Armed = false;
    SetSaveFailureHandler(nullptr);        // nobody is left to answer a question
    if (Entry.NewAccount && Entry.Typing == 1) {
        DropNewAccount();
        return;
    }
    int keep = Entry.Typing > 0 ? Entry.Typing - 1 : BookingCount();
    SetBookingCount(keep);
    if (keep > 0) SaveBookings();
}

struct TerminationGuard {
    explicit TerminationGuard(bool newAccount) {
        Entry = EntryState{true, false, newAccount, 0};
        AddTerminationAction(SaveOnTermination);
    }
    ~TerminationGuard() {
        RemoveTerminationAction(SaveOnTermination);
        Entry = EntryState{};
    }
};

// One booking after another from index `next` on, with the running balance `balance`.
void BookingLoop(int next, Real48 balance, bool newAccount) {
    Real48 p = balance;
    for (int i = next;;) {
        BookingRecord& booking = BookingAt(i);
        ClearBooking(booking);
        booking.NR = static_cast<int16_t>(i);
        booking.KONTOSTAND = p;
        OpenBookingForm(booking);
        Entry.Typing = i;
        int state = EditBookingFields(booking, "2345");
        if (state == 1) {
            // A booking abandoned in its form is dropped before anything counts it.
            CloseBookingForm();
            SetBookingCount(i - 1);
            Entry.Typing = 0;
            if (newAccount && i == 1) DropNewAccount();
            else if (i > 1) SaveTable();
            return;
        }
        if (!newAccount) ExpandShortcut(booking);
        booking.KONTOSTAND = NextBalance(booking, p);
        p = booking.KONTOSTAND;
        ShowBookingFields(booking, "6");
        SetBookingCount(i);
        Entry.Typing = 0;
        if (i == 590) CapacityWarning(590, false);
        if (i >= BookingCapacity) {
            CapacityWarning(i, true);
            CloseBookingForm();
            return;
        }
        ChoiceBar();
        switch (ChoicePick()) {
        case Choice::WEITER:
            ShowLastBookings();
            CloseBookingForm();
            ++i;
            break;
        case Choice::ZURÜCK:
            CloseBookingForm();
            p = p - (booking.EINNAHMEN - booking.AUSGABEN);   // the difference taken off again
            SetBookingCount(i - 1);
            break;
        default:                           // VERLASSEN, or Esc
            SaveTable();
            CloseBookingForm();
            return;
        }
    }
}

void CapacityDuringDebit() { CapacityWarning(BookingCapacity, true); }
}  // namespace

void InitBookingForm() { SetBookingFormColours(IsMonochromeDisplay()); }

void EnterBookings() {
    AccountWriteLock lock;
    if (!lock) return;
    LoadBookings();                        // what another program saved before the lock counts
    SaveRetryScope retry;
    TerminationGuard guard(false);
    SetChoicePick(1);
    OpenBookingScreen();
    SetDebitHooks(DebitHooks{ShowLastBookings, CapacityDuringDebit});
    RunStandingOrders(false);
    if (BookingCount() >= BookingCapacity) {
        CloseBookingScreen();
        return;
    }
    Entry.Armed = true;                    // what the debiting booked is in the table now
    if (LastBalance() <= CreditLimit()) CreditLimitWarning();
    BookingLoop(BookingCount() + 1, LastBalance(), false);
    CloseBookingScreen();
}

void EnterNewAccount() {
    AccountWriteLock lock;                 // taken when the file was made
    if (!lock) return;
    SaveRetryScope retry;
    TerminationGuard guard(true);
    Entry.Armed = true;
    SetChoicePick(1);
    OpenBookingScreen();
    BookingLoop(1, Real48(), true);
    CloseBookingScreen();
}

void CapacityWarning(int n, bool save) {
    CursorOff();
    OpenDialogWindow({.X1 = 14, .Y1 = 12, .X2 = 66, .Y2 = 15, .Fg = 0, .Bg = 4,
                      .Border = 2, .Title = AchtungTitle, .Shadow = true});
    if (n == 590) {
        WriteInWindow(3, 1, 15, 4, "Sie k\x94nnen noch 10 Datens\x84tze eintragen,");
        WriteInWindow(3, 2, 15, 4, "dann m\x81ssen Sie ein neues Konto anlegen");
        Beep(1000);
        KeyConfirmLine(25);
    } else {
        WriteInWindow(3, 1, 15, 4, "Sie haben die Kapazit\x84t erreicht,");
        WriteInWindow(3, 2, 15, 4, "bitte neues Konto anlegen");
        Beep(500);
        // The debiting's capacity stop waits here with a full table that this key would save.
        bool armed = Entry.Armed;
        if (save && Entry.Registered) Entry.Armed = true;
        KeyConfirmLine(25);
        Entry.Armed = armed;
        if (save) SaveTable();
    }
    CloseDialogWindow();
}

void CreditLimitWarning() {
    WarningText text;
    text.Col = 2;
    text.Line1 = "Sie haben Ihr gesetztes KREDITLIMIT";
    text.Line2 = "erreicht oder \x81" "berschritten";
    text.Fg = 15;
    text.Bg = 4;
    WarningBox(20, 12, 60, 15, 14, 4, true, text, 300);
}
