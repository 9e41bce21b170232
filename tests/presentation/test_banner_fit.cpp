// The round-end texts fit inside the banner box at their largest pulse size.
#include <gtest/gtest.h>

#include <cstring>

#include "game/round_flow.h"
#include "presentation/banners.h"
#include "shell/form.h"
#include "tests/support/program.h"

namespace {
int WhiteTextRight(int greyX, int greySize, const char* text) {
  // The white copy is 7 px larger and 7 px further right, in the banner's font.
  HFONT f = CreateFontA(-(greySize + 7), 0, 0, 0, 800, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_LH_ANGLES, PROOF_QUALITY, 4, Form1->FontName.c_str());
  HFONT old = SelectObject(BackBuffer(), f);
  TSize size;
  GetTextExtentPoint32A(BackBuffer(), text, int(std::strlen(text)), &size);
  SelectObject(BackBuffer(), old);
  DeleteObject(f);
  return greyX + 7 + size.cx;
}
}  // namespace

TEST(BannerFit, EveryTextEndsInsideTheBoxAtPhaseThree) {
  TProgram p;
  const int t = BannerPulseSizes[3];  // the largest phase
  for (int kind = rkCleared; kind <= rkGameOver; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_LE(WhiteTextRight(216 - 2 * t, t + 10, RoundEndTexts[kind].Title), 166 + 300);
    EXPECT_LE(WhiteTextRight(220 - 2 * t, t, RoundEndTexts[kind].Subtitle), 166 + 300);
  }
}
