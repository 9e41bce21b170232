// Placeholder until this subsystem lands: every call does nothing.
#include "presentation/banners.h"
const uint8_t BannerPulseSizes[5] = {0, 8, 13, 18, 13};
void DrawOutlinedText(HDC, int16_t, int16_t, uint8_t, const char*) {}
void PulseBanner(const char*, const char*) {}
void ShrinkBanner() {}
void WipeBoard() {}
void RevealBoard() {}
