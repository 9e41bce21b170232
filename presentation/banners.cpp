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

#include "platform/core/toolkit/toolkit.h"
#include "presentation/banner_geometry.h"
#include "state/form.h"
#include "state/game_state.h"

namespace {

constexpr COLORREF kGrey = 0x808080, kWhite = 0xFFFFFF;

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
  HFONT font =
      CreateFontA(-height, 0, 0, 0, kBannerWeight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                  CLIP_LH_ANGLES, PROOF_QUALITY, kBannerPitchAndFamily, Form1->FontName.c_str());
  HFONT previous = SelectObject(canvas, font);
  SetTextColor(canvas, colour);
  TextOutA(canvas, x, y, text, int(std::strlen(text)));
  SelectObject(canvas, previous);
  DeleteObject(font);
}

}  // namespace

void DrawOutlinedText(HDC canvas, int16_t x, int16_t y, uint8_t size, const char* text) {
  TextInFont(canvas, x, y, size, kGrey, text);
  // The white copy, larger, higher up and further right: the grey shows as a shadow
  // below left.
  TextInFont(canvas, x + kOutlineShift, y - kOutlineShift, size + kOutlineShift, kWhite, text);
}

void DrawPulseFrame(const char* title, const char* subtitle, uint8_t phase) {
  HDC bb = BackBuffer();
  // Each frame from black, so the larger text of the previous frame does not show.
  SetBkMode(bb, TRANSPARENT);
  BitBlt(bb, kBannerX, kBannerY, kBannerW, kBannerH, bb, 0, 0, BLACKNESS);
  const int t = BannerPulseSizes[phase];
  DrawOutlinedText(bb, int16_t(BannerTitleX(t)), kBannerTitleY, uint8_t(BannerTitleSize(t)), title);
  DrawOutlinedText(bb, int16_t(BannerSubtitleX(t)), kBannerSubtitleY,
                   uint8_t(BannerSubtitleSize(t)), subtitle);
  BitBlt(FormCanvas(), kBannerX, kBannerY, kBannerW, kBannerH, bb, kBannerX, kBannerY, SRCCOPY);
}

void DrawShrinkFrame(int w, int h) {
  // Earlier, larger frames are not erased: each lands over the middle of the last.
  StretchBlt(FormCanvas(), kBannerCentreX - w / 2, kBannerCentreY - h / 2, w, h, BackBuffer(),
             kBannerX, kBannerY, kBannerW, kBannerH, SRCCOPY);
}

void DrawWipeFrame(int p) {
  HDC form = FormCanvas();
  // The board moves up by p; black comes in from below. At 384 nothing is copied.
  BitBlt(form, kWindowBoardX, kWindowBoardY, kSlideBoardW, kSlideBoardH - p, BackBuffer(),
         kSlideBoardX, kSlideBoardY + p, SRCCOPY);
  BitBlt(form, kWindowBoardX, kWindowBoardY + kSlideBoardH - p, kSlideBoardW, p, form, 0, 0,
         BLACKNESS);
}

void DrawRevealFrame(int h) {
  // The bottom h rows of the board at the top of the window's board area; below them
  // the window keeps what it showed (black after a wipe, the menu after a new game).
  BitBlt(FormCanvas(), kWindowBoardX, kWindowBoardY, kSlideBoardW, h, BackBuffer(), kSlideBoardX,
         kSlideBoardY + kSlideBoardH - h, SRCCOPY);
}

void PulseBanner(const char* title, const char* subtitle) {
  const uint32_t start = GetTickCount();
  LastBannerFrame = 0;  // the first frame comes at once
  for (;;) {
    WaitPast(LastBannerFrame, kPulseFrameMs);
    // The caller set AnimPhase to 0; it counts the pulse phases 1..4 here.
    if (++Game.AnimPhase > 4) Game.AnimPhase = 1;
    LastBannerFrame = GetTickCount();
    DrawPulseFrame(title, subtitle, Game.AnimPhase);
    if (GetTickCount() - start > kPulseLengthMs) break;
  }
}

void ShrinkBanner() {
  TShrink shrink;
  do {
    WaitPast(LastBannerFrame, kShrinkFrameMs);
    shrink.Step();
    LastBannerFrame = GetTickCount();
    DrawShrinkFrame(shrink.W, shrink.H);
  } while (!shrink.Done());
  // The board picture the wipe moves has a black hole where the banner was.
  HDC bb = BackBuffer();
  BitBlt(bb, kBannerX, kBannerY, kBannerW, kBannerH, bb, 0, 0, BLACKNESS);
}

void WipeBoard() {
  TSlide slide;
  do {
    const uint32_t frame = GetTickCount();
    slide.Step();
    DrawWipeFrame(slide.Moved);
    WaitPast(frame, kSlideFrameMs);
  } while (!slide.Done());
}

void RevealBoard() {
  TSlide slide;
  do {
    const uint32_t frame = GetTickCount();
    slide.Step();
    DrawRevealFrame(slide.Moved);
    WaitPast(frame, kSlideFrameMs);
  } while (!slide.Done());
}
