// "Abkürzungen": the credit limit and the 30 shortcut / standing-order slots on one form.
#pragma once

void InitFieldEditors();                   // start-up
void EditStandingOrders();
