// Choosing, creating and deleting accounts ("Kontowahl", "Neu", "Löschen").
#pragma once
#include <string>

void ChooseAccount();
// Leaves ChoicePick at 1 or 2 when an account file was created, at 3 or 0 when not.
void NewAccountName();
void DeleteAccountFile();
bool IsAccountFile(const std::string& name);
std::string UpperName(const std::string& name);    // DOS capitals, umlauts included
