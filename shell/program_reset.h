// Putting the whole program back to its state before start-up.
#pragma once

// Sets every global of the program back to its state before start-up (all zero, the
// level maps raw again). The program itself never calls it; tests boot afresh with it.
void ResetProgramState();
