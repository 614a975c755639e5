/*
 * Runs the calculator from zero above a shadowed dialog window, which closes last.
 */
#include "tools/calculator.h"
#include "winkit/dialog_window.h"

void StartCalculator(Real48& calcResult) {
    calcResult = Real48{};
    OpenDialogWindow({.X1 = 25, .Y1 = 10, .X2 = 40, .Y2 = 20, .Fg = 15, .Bg = 0, .Shadow = true});
    Calculator(25, 10, calcResult);
    CloseDialogWindow();
}
