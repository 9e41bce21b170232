// Placeholder until this subsystem lands: every call does nothing.
#include "presentation/counters.h"
void DrawCounter(uint16_t, uint16_t, int32_t, uint8_t) {}
