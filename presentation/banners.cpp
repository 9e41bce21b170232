// The animations that open and close a round: the board sliding in, the pulsing banner,
// its collapse and the wipe.
//
// Every animation paces its frames by the millisecond clock, so it takes the same time
// however fast the machine draws. Between frames it lets pending events run and sleeps
// until the next frame is due (ProcessMessagesWait), never spinning: timer ticks and
// mouse presses are handled nested in here, kept harmless by the caller's flags
// (Running false, Busy true). The comparisons are strict ("more than 100 ms"), so a
// frame comes 101, 11 or 26 ms after the previous one on a clock that never skips.
#include "presentation/banners.h"

#include <cstring>

#include "shell/form.h"
#include "shell/game_state.h"
#include "platform/toolkit.h"

const uint8_t BannerPulseSizes[5] = {0, 8, 13, 18, 13};

namespace {

constexpr COLORREF kGrey = 0x808080, kWhite = 0xFFFFFF;
// A font weight the banner's texts share, and the pitch and family byte they pass.
constexpr int kBannerWeight = 800;
constexpr uint32_t kBannerPitchAndFamily = 4;

// The banner: composed in the back buffer and shown at the same place in the window.
constexpr int kBannerX = 166, kBannerY = 200, kBannerW = 300, kBannerH = 100;
constexpr int kBannerCentreX = 316, kBannerCentreY = 250;

// The board in the back buffer, and where the regular presentation shows it.
constexpr int kBoardX = 5, kBoardY = 65, kBoardW = 624, kBoardH = 384;
constexpr int kWindowBoardX = kBoardX + 3, kWindowBoardY = kBoardY + 3;

constexpr uint32_t kPulseFrameMs = 100, kPulseLengthMs = 3000;
constexpr uint32_t kShrinkFrameMs = 10, kSlideFrameMs = 25;

// When the last banner frame was drawn: the shrink's first frame is timed from the
// pulse's last one.
uint32_t LastBannerFrame = 0;

// Lets events run until more than interval ms have passed since since, sleeping in
// between. Runs no event at all when that time has already passed.
void WaitPast(uint32_t since, uint32_t interval) {
  while (GetTickCount() - since <= interval) Application.ProcessMessagesWait(since + interval + 1);
}

void TextInFont(HDC canvas, int x, int y, int height, COLORREF colour, const char* text) {
  HFONT font = CreateFontA(-height, 0, 0, 0, kBannerWeight, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, kBannerPitchAndFamily,
                           Form1->FontName.c_str());
  HFONT previous = SelectObject(canvas, font);
  SetTextColor(canvas, colour);
  TextOutA(canvas, x, y, text, int(std::strlen(text)));
  SelectObject(canvas, previous);
  DeleteObject(font);
}

// The two slides share their steps: the divisor grows by 2 a frame, so the step
// 330 div c shrinks and the movement slows: 33, 27, 23, ... and 1 in the 49th frame.
struct TSlide {
  int Done = 0;  // pixels moved so far, 0..384
  int Divisor = 10;
  void Step() {
    Done += 330 / Divisor;
    if (Done > kBoardH) Done = kBoardH;
    if (Divisor < 330) Divisor += 2;
  }
};

}  // namespace

void DrawOutlinedText(HDC canvas, int16_t x, int16_t y, uint8_t size, const char* text) {
  TextInFont(canvas, x, y, size, kGrey, text);
  // The white copy, 7 larger, 7 up and 7 right: the grey shows as a shadow below left.
  TextInFont(canvas, x + 7, y - 7, size + 7, kWhite, text);
}

void PulseBanner(const char* title, const char* subtitle) {
  HDC bb = BackBuffer();
  const uint32_t start = GetTickCount();
  LastBannerFrame = 0;  // the first frame comes at once
  for (;;) {
    WaitPast(LastBannerFrame, kPulseFrameMs);
    // The caller set AnimPhase to 0; it counts the pulse phases 1..4 here.
    if (++Game.AnimPhase > 4) Game.AnimPhase = 1;
    LastBannerFrame = GetTickCount();

    // Each frame from black, so the larger text of the previous frame does not show.
    SetBkMode(bb, TRANSPARENT);
    BitBlt(bb, kBannerX, kBannerY, kBannerW, kBannerH, bb, 0, 0, BLACKNESS);
    const int t = BannerPulseSizes[Game.AnimPhase];
    DrawOutlinedText(bb, int16_t(216 - 2 * t), 215, uint8_t(t + 10), title);
    DrawOutlinedText(bb, int16_t(220 - 2 * t), 260, uint8_t(t), subtitle);
    BitBlt(FormCanvas(), kBannerX, kBannerY, kBannerW, kBannerH, bb, kBannerX, kBannerY, SRCCOPY);

    if (GetTickCount() - start > kPulseLengthMs) break;
  }
}

void ShrinkBanner() {
  HDC bb = BackBuffer();
  int w = kBannerW, h = kBannerH;
  do {
    WaitPast(LastBannerFrame, kShrinkFrameMs);
    // First flatten to a strip 12 high (22 frames), then narrow it to 4 wide (74 frames).
    if (h > 12)
      h -= 4;
    else
      w -= 4;
    LastBannerFrame = GetTickCount();
    // Earlier, larger frames are not erased: each lands over the middle of the last.
    StretchBlt(FormCanvas(), kBannerCentreX - w / 2, kBannerCentreY - h / 2, w, h, bb, kBannerX,
               kBannerY, kBannerW, kBannerH, SRCCOPY);
  } while (w >= 8);
  // The board picture the wipe moves has a black hole where the banner was.
  BitBlt(bb, kBannerX, kBannerY, kBannerW, kBannerH, bb, 0, 0, BLACKNESS);
}

void WipeBoard() {
  HDC bb = BackBuffer();
  HDC form = FormCanvas();
  TSlide slide;
  do {
    const uint32_t frame = GetTickCount();
    slide.Step();
    const int p = slide.Done;
    // The board moves up by p; black comes in from below. At 384 nothing is copied.
    BitBlt(form, kWindowBoardX, kWindowBoardY, kBoardW, kBoardH - p, bb, kBoardX, kBoardY + p,
           SRCCOPY);
    BitBlt(form, kWindowBoardX, kWindowBoardY + kBoardH - p, kBoardW, p, form, 0, 0, BLACKNESS);
    WaitPast(frame, kSlideFrameMs);
  } while (slide.Done < kBoardH);
}

void RevealBoard() {
  HDC bb = BackBuffer();
  TSlide slide;
  do {
    const uint32_t frame = GetTickCount();
    slide.Step();
    const int h = slide.Done;
    // The bottom h rows of the board at the top of the window's board area; below them
    // the window keeps what it showed (black after a wipe, the menu after a new game).
    BitBlt(FormCanvas(), kWindowBoardX, kWindowBoardY, kBoardW, h, bb, kBoardX,
           kBoardY + kBoardH - h, SRCCOPY);
    WaitPast(frame, kSlideFrameMs);
  } while (slide.Done < kBoardH);
}
