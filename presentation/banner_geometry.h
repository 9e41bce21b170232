// Where the round-end banner lies, how its texts are placed and sized in it, and where
// the board slides. The drawing, its benchmarks and the test that the texts fit all read
// these numbers.
#pragma once

#include <cstdint>

// The banner: composed in the back buffer and shown at the same place in the window.
constexpr int kBannerX = 166, kBannerY = 200, kBannerW = 300, kBannerH = 100;
constexpr int kBannerCentreX = 316, kBannerCentreY = 250;

// The font the banner's texts share: its weight, and the pitch and family byte passed.
constexpr int kBannerWeight = 800;
constexpr uint32_t kBannerPitchAndFamily = 4;

// An outlined text's white copy is this much larger, further right and higher up than
// the grey one, which so shows as a shadow below left.
constexpr int kOutlineShift = 7;

// The pulse's text size t by phase 1..4; the title is 10 larger.
inline constexpr uint8_t BannerPulseSizes[5] = {0, 8, 13, 18, 13};
constexpr int kBannerLargestPhase = 3;
// The grey copies' places at text size t: the larger the text, the further left.
constexpr int BannerTitleX(int t) { return 216 - 2 * t; }
constexpr int BannerTitleSize(int t) { return t + 10; }
constexpr int kBannerTitleY = 215;
constexpr int BannerSubtitleX(int t) { return 220 - 2 * t; }
constexpr int BannerSubtitleSize(int t) { return t; }
constexpr int kBannerSubtitleY = 260;

// The board in the back buffer, and where the regular presentation shows it.
constexpr int kSlideBoardX = 5, kSlideBoardY = 65, kSlideBoardW = 624, kSlideBoardH = 384;
constexpr int kWindowBoardX = kSlideBoardX + 3, kWindowBoardY = kSlideBoardY + 3;
