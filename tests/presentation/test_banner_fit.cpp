// The round-end texts fit inside the banner box at their largest pulse size.
#include <gtest/gtest.h>

#include <cstring>

#include "game/round_flow.h"
#include "presentation/banner_geometry.h"
#include "state/form.h"
#include "tests/support/program.h"

namespace {
// The right edge of an outlined text's white copy, which is the larger and the further
// right of its two copies, in the banner's font.
int WhiteTextRight(int greyX, int greySize, const char* text) {
  HFONT f = CreateFontA(-(greySize + kOutlineShift), 0, 0, 0, kBannerWeight, 0, 0, 0,
                        DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY,
                        kBannerPitchAndFamily, Form1->FontName.c_str());
  HFONT old = SelectObject(BackBuffer(), f);
  TSize size;
  GetTextExtentPoint32A(BackBuffer(), text, int(std::strlen(text)), &size);
  SelectObject(BackBuffer(), old);
  DeleteObject(f);
  return greyX + kOutlineShift + size.cx;
}
}  // namespace

TEST(BannerFit, EveryTextEndsInsideTheBoxAtPhaseThree) {
  TProgram p;
  const int t = BannerPulseSizes[kBannerLargestPhase];
  ASSERT_EQ(kBannerLargestPhase, 3);
  for (int phase = 1; phase <= 4; ++phase) ASSERT_LE(BannerPulseSizes[phase], t);
  for (int kind = rkCleared; kind <= rkGameOver; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_LE(WhiteTextRight(BannerTitleX(t), BannerTitleSize(t), RoundEndTexts[kind].Title),
              kBannerX + kBannerW);
    EXPECT_LE(
        WhiteTextRight(BannerSubtitleX(t), BannerSubtitleSize(t), RoundEndTexts[kind].Subtitle),
        kBannerX + kBannerW);
  }
}
