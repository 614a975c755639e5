// Makes the debiting's two saves one step: before the account is saved with the debited
// bookings, NAME.DAT.neu beside it records what the account will hold after that save (its
// length, a checksum and its last booking) and the standing-order file that belongs to it.
// Whoever next works on the account settles a note left by a killed pass: when the account
// is the one the note expects, the standing-order file is written from the note (roll
// forward); otherwise the account save never happened and the note goes (the old due dates
// belong to the old account). Neither file format changes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "platform/files.h"

// "KONTO.DAT.neu"; for a name too long for that, its start and a hash ("AAA...~hash.neu").
std::string DebitIntentFileName(const std::string& accountName);

// Written (atomically, flushed) before the account save. `accountAfter` is the account file as
// the save will leave it, `standingOrdersAfter` the standing-order file to go with it.
IoStatus WriteDebitIntent(const std::string& accountName, std::span<const uint8_t> accountAfter,
                          std::span<const uint8_t> standingOrdersAfter);
IoStatus ClearDebitIntent(const std::string& accountName);   // after the standing-order save

// Rolls a left-over note forward or discards it, as above. Nothing to do: no file touched.
IoStatus SettleDebitIntent(const std::string& accountName);

// The read-only view: true, with the standing-order file the note holds, when a note is left
// and the account is the one it expects (settling would roll it forward).
bool PendingStandingOrders(const std::string& accountName, std::vector<uint8_t>& standingOrders);

// The note's bytes and their reading, for the fuzz target and tests.
std::vector<uint8_t> EncodeDebitIntent(std::span<const uint8_t> accountAfter,
                                       std::span<const uint8_t> standingOrdersAfter);
// True when `intent` is a whole note made for `account` as it is; gives its standing orders.
bool DebitIntentMatches(std::span<const uint8_t> intent, std::span<const uint8_t> account,
                        std::vector<uint8_t>& standingOrders);
