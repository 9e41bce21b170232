// Placeholder until this subsystem lands: every call does nothing.
#include "shell/form.h"
void TForm1::Image2MouseDown(TMouseButton, TShiftState, int, int) {}
void TForm1::Image2MouseUp(TMouseButton, TShiftState, int, int) {}
