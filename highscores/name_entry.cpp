// Placeholder until this subsystem lands: every call does nothing.
#include "shell/form.h"
void TForm1::Edit1Change() {}
