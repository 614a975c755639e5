#include "tools/calculator.h"
#include "winkit/dialog_window.h"

void StartCalculator(Real48& calcResult) {
    calcResult = Real48{};
    DialogWindow shadow;
    shadow.X1 = 25;
    shadow.Y1 = 10;
    shadow.X2 = 40;
    shadow.Y2 = 20;
    shadow.Fg = 15;
    shadow.Bg = 0;
    shadow.Border = 0;
    shadow.Clear = true;
    shadow.Shadow = true;
    OpenDialogWindow(shadow);
    Calculator(25, 10, calcResult);
    CloseDialogWindow();
}
