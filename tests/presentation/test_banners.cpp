// The round's opening and closing animations, frame by frame as the window shows them:
// the pulsing banner, its collapse, the wipe and the reveal, with their pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "presentation/banners.h"
#include "presentation/play_area.h"
#include "presentation_support.h"

using namespace presentation_test;

namespace {

constexpr uint32_t kMarker = 0x00FF00;  // never drawn by these animations
constexpr TRect kBannerRect{166, 200, 300, 100};
constexpr TRect kWindowBoard{8, 68, 624, 384};

// Writes text as the banner must: CreateFontA with the window's font, weight 800,
// pitch and family 4, height -size, in colour at (x, y), transparent, top-left aligned.
void RawText(HDC dc, int x, int y, int size, COLORREF colour, const char* text) {
  HFONT f = CreateFontA(-size, 0, 0, 0, 800, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_LH_ANGLES, PROOF_QUALITY, 4, "MS Sans Serif");
  HFONT old = SelectObject(dc, f);
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text, int(std::strlen(text)));
  SelectObject(dc, old);
  DeleteObject(f);
}

// The banner rectangle of one pulse phase, drawn from scratch on black with the
// positions and sizes of the phase table: grey texts and their white copies.
TSurface PulseFrame(int phase, const char* title, const char* subtitle) {
  struct TPhase {
    int TitleX, TitleSize, SubX, SubSize;
  };
  static const TPhase kPhases[5] = {
      {}, {200, 18, 204, 8}, {190, 23, 194, 13}, {180, 28, 184, 18}, {190, 23, 194, 13}};
  const TPhase& ph = kPhases[phase];
  TSurface s(637, 457);
  TCanvas dc(&s);
  SetBkMode(&dc, TRANSPARENT);
  RawText(&dc, ph.TitleX, 215, ph.TitleSize, 0x808080, title);
  RawText(&dc, ph.TitleX + 7, 208, ph.TitleSize + 7, 0xFFFFFF, title);
  RawText(&dc, ph.SubX, 260, ph.SubSize, 0x808080, subtitle);
  RawText(&dc, ph.SubX + 7, 253, ph.SubSize + 7, 0xFFFFFF, subtitle);
  TSurface out(300, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) out.Row(y)[x] = s.Pixel(166 + x, 200 + y);
  return out;
}

void FillBackBuffer(TRect r, uint32_t pixel) {
  TSurface& bb = BackBufferImage()->Bitmap;
  for (int y = r.Y; y < r.Y + r.H; ++y) std::fill_n(bb.Row(y) + r.X, r.W, pixel);
}

int Count(const TSurface& s, uint32_t pixel) {
  return int(std::count(s.Pixels.begin(), s.Pixels.end(), pixel));
}

}  // namespace

TEST(DrawOutlinedText, GreyTextThenAWhiteCopySevenLargerUpAndRight) {
  TProgram p;
  TSurface a(300, 120), b(300, 120);
  TCanvas da(&a), db(&b);
  SetBkMode(&da, TRANSPARENT);
  SetBkMode(&db, TRANSPARENT);
  // A font the canvas already has must be there again afterwards.
  HFONT mine = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                           CLIP_LH_ANGLES, PROOF_QUALITY, 0, "DejaVu Sans");
  SelectObject(&da, mine);
  DrawOutlinedText(&da, 20, 40, 30, "> GAME OVER <");
  EXPECT_EQ(da.Font, mine);
  RawText(&db, 20, 40, 30, 0x808080, "> GAME OVER <");
  RawText(&db, 27, 33, 37, 0xFFFFFF, "> GAME OVER <");
  ASSERT_GT(Count(b, 0xFFFFFF), 100) << "no text rendered: are the fonts installed?";
  ASSERT_GT(Count(b, 0x808080), 20);
  EXPECT_TRUE(SameRegion(a, 0, 0, b, 0, 0, 300, 120));
  DeleteObject(mine);
}

TEST(PulseBanner, ThirtyOneFramesEachFromBlackPacedAlittleOver100Ms) {
  TProgram p;
  AnimationFlags();
  Game.AnimPhase = 0;
  const char* title = ">>> Super <<<";
  const char* subtitle = "Du hast es geschafft !";
  // Something bright in the banner's place, which every frame must black out.
  FillBackBuffer(kBannerRect, 0xFFFFFF);
  TSurface phases[5];
  for (int k = 1; k <= 4; ++k) phases[k] = PulseFrame(k, title, subtitle);
  ASSERT_GT(Count(phases[3], 0xFFFFFF), 200) << "no text rendered: are the fonts installed?";
  ASSERT_GT(Count(phases[3], 0x808080), 50);

  const uint64_t start = p.Now();
  TFrameRecorder rec(p, kBannerRect, kMarker);
  PulseBanner(title, subtitle);
  const uint64_t end = p.Now();
  p.RunFor(5);
  rec.Stop();

  // A frame every 101 ms (more than 100), the first at once, until more than 3000 ms
  // have passed: the 31st frame at 3030 ms ends it.
  const auto& frames = rec.Frames();
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_EQ(end - start, 3030u);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].Time, start + 101 * i);
    // Phases 1, 2, 3, 4, 1, ...: each drawn on black, nothing of the previous one left.
    EXPECT_TRUE(SameRegion(frames[i].Pixels, 0, 0, phases[i % 4 + 1], 0, 0, 300, 100));
  }
  EXPECT_EQ(Game.AnimPhase, 3);
  // The frame is composed in the back buffer, where the last one stays.
  EXPECT_TRUE(SameRegion(p.BackBuffer(), 166, 200, phases[3], 0, 0, 300, 100));
}

TEST(PulseBanner, PhaseThreeTextsWhereAndHowLargeTheTableSays) {
  TProgram p;
  AnimationFlags();
  // Ink of the phase-3 frame: the grey title's top-left lies at (180, 215) and the
  // white copy's at (187, 208), 7 larger; the subtitle's at (184, 260) and (191, 253).
  // Drawing only one of the four texts on black, at the stated place and size, and
  // finding its ink inside the banner frame pixel for pixel pins each one down.
  const char* title = ">>> Super <<<";
  const char* subtitle = "Du hast es geschafft !";
  Game.AnimPhase = 0;
  TFrameRecorder rec(p, kBannerRect, kMarker);
  PulseBanner(title, subtitle);
  p.RunFor(5);
  rec.Stop();
  ASSERT_GE(rec.Frames().size(), 3u);
  const TSurface& frame = rec.Frames()[2].Pixels;  // phase 3
  struct {
    int X, Y, Size;
    COLORREF Colour;
    const char* Text;
  } texts[] = {{180, 215, 28, 0x808080, title},
               {187, 208, 35, 0xFFFFFF, title},
               {184, 260, 18, 0x808080, subtitle},
               {191, 253, 25, 0xFFFFFF, subtitle}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.Text);
    SCOPED_TRACE(t.Size);
    TSurface alone(637, 457);
    TCanvas dc(&alone);
    SetBkMode(&dc, TRANSPARENT);
    RawText(&dc, t.X, t.Y, t.Size, t.Colour, t.Text);
    int solid = 0, matched = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 300; ++x)
        if (alone.Pixel(166 + x, 200 + y) == PixelFromColorRef(t.Colour)) {
          ++solid;
          matched += frame.Pixel(x, y) == alone.Pixel(166 + x, 200 + y);
        }
    ASSERT_GT(solid, 30);
    // The grey is partly covered by the white copy; the white lies on top of all.
    if (t.Colour == 0xFFFFFF)
      EXPECT_EQ(matched, solid);
    else
      EXPECT_GT(matched, solid / 3);
  }
}

TEST(PulseBanner, EventsRunBetweenFrames) {
  TProgram p;
  // Counts the ticks, so every one must run: with the cursor resting and no key down,
  // tick skipping would rightly leave them out.
  Application.SetTickSkipping(false);
  AnimationFlags();
  int ticks = 0;
  auto original = Form1->Timer1->OnTimer;
  Form1->Timer1->OnTimer = [&ticks, original] {
    ++ticks;
    original();
  };
  PulseBanner("> TIME OUT <", "Versuchs nochmal !");
  // 3030 ms of 24 ms ticks, handled nested while the banner waits.
  EXPECT_GE(ticks, 3030 / 24 - 1);
  Form1->Timer1->OnTimer = original;
}

TEST(ShrinkBanner, NinetySixFramesIntoTheCentreThenABlackHoleInTheBackBuffer) {
  TProgram p;
  AnimationFlags();
  Game.AnimPhase = 0;
  PulseBanner(">> Schade <<", "Versuchs nochmal !");
  const uint64_t pulseEnd = p.Now();
  // A white banner stays white however it is squeezed (the dropped rows are ANDed in),
  // so every frame shows as a white rectangle.
  FillBackBuffer(kBannerRect, 0xFFFFFF);
  const uint32_t besideBanner = p.BackBufferPixel(165, 250);
  TFrameRecorder rec(p, kBannerRect, kMarker);
  ShrinkBanner();
  const uint64_t end = p.Now();
  p.RunFor(5);
  rec.Stop();

  const auto& frames = rec.Frames();
  ASSERT_EQ(frames.size(), 96u);
  int w = 300, h = 100;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    if (h > 12)
      h -= 4;
    else
      w -= 4;
    // Timed from the banner's last pulse frame, more than 10 ms apart.
    EXPECT_EQ(frames[i].Time, pulseEnd + 11 * (i + 1));
    const TRect box = BoxNotOf(frames[i].Pixels, kMarker);
    EXPECT_EQ(box.X + 166, 316 - w / 2);
    EXPECT_EQ(box.Y + 200, 250 - h / 2);
    EXPECT_EQ(box.W, w);
    EXPECT_EQ(box.H, h);
    EXPECT_EQ(Count(frames[i].Pixels, 0xFFFFFF), w * h);
  }
  // The first frame flattens the banner by 4; the last is a stub 4 x 12 at (314, 244).
  EXPECT_EQ(BoxNotOf(frames.front().Pixels, kMarker).H, 96);
  const TRect last = BoxNotOf(frames.back().Pixels, kMarker);
  EXPECT_EQ(last.X + 166, 314);
  EXPECT_EQ(last.Y + 200, 244);
  EXPECT_EQ(last.W, 4);
  EXPECT_EQ(last.H, 12);
  EXPECT_EQ(end, pulseEnd + 96 * 11);
  EXPECT_TRUE(RegionIs(p.BackBuffer(), 166, 200, 300, 100, Colour(0)));
  EXPECT_EQ(p.BackBufferPixel(165, 250), besideBanner);
}

TEST(ShrinkBanner, EarlierFramesAreNotErased) {
  TProgram p;
  AnimationFlags();
  FillBackBuffer(kBannerRect, 0xFFFFFF);
  TSurface& form = Form1->Surface();
  for (int y = 200; y < 300; ++y) std::fill_n(form.Row(y) + 166, 300, kMarker);
  ShrinkBanner();
  // The first frame, 300 x 96, is all that shows: the later ones lie inside it.
  EXPECT_EQ(BoxNotOf(
                [&] {
                  TSurface s(300, 100);
                  for (int y = 0; y < 100; ++y) std::copy_n(form.Row(200 + y) + 166, 300, s.Row(y));
                  return s;
                }(),
                kMarker)
                .H,
            96);
  EXPECT_EQ(p.FormPixel(166, 202), 0xFFFFFFu);
  EXPECT_EQ(p.FormPixel(166, 201), kMarker);
  EXPECT_EQ(p.FormPixel(316, 250), 0xFFFFFFu);
}

TEST(WipeBoard, FortyNineFramesMovingTheBoardUpWithBlackFromBelow) {
  TProgram p;
  AnimationFlags();
  FillBoardWithPattern();
  const uint32_t left = p.FormPixel(7, 200), right = p.FormPixel(632, 200);
  const uint64_t start = p.Now();
  TFrameRecorder rec(p, kWindowBoard, kMarker);
  WipeBoard();
  const uint64_t end = p.Now();
  p.RunFor(5);
  rec.Stop();

  const auto& frames = rec.Frames();
  const auto& offsets = SlideOffsets();
  ASSERT_EQ(frames.size(), offsets.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const int moved = offsets[i];
    EXPECT_EQ(frames[i].Time, start + 26 * i);
    // Rows 0..383-p of the window's board show board rows p.. of the back buffer; the
    // bottom p rows are black.
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, 0, 624, 384 - moved, [moved](int dx, int dy) {
      return PatternPixel(5 + dx, 65 + moved + dy);
    }));
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, 384 - moved, 624, moved, Colour(0)));
  }
  EXPECT_EQ(offsets.front(), 33);
  EXPECT_EQ(offsets[offsets.size() - 1] - offsets[offsets.size() - 2], 1);
  EXPECT_EQ(end, start + 26 * 49);
  // The window's board area is black, and nothing beside it was touched.
  EXPECT_TRUE(RegionIs(frames.back().Pixels, 0, 0, 624, 384, Colour(0)));
  EXPECT_EQ(p.FormPixel(7, 200), left);
  EXPECT_EQ(p.FormPixel(632, 200), right);
}

TEST(RevealBoard, FortyNineFramesFromTheTopDownEndingWhereTheBoardIsShown) {
  TProgram p;
  AnimationFlags();
  FillBoardWithPattern();
  const uint64_t start = p.Now();
  TFrameRecorder rec(p, kWindowBoard, kMarker);
  RevealBoard();
  p.RunFor(5);
  rec.Stop();

  const auto& frames = rec.Frames();
  const auto& heights = SlideOffsets();
  ASSERT_EQ(frames.size(), heights.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const int h = heights[i];
    EXPECT_EQ(frames[i].Time, start + 26 * i);
    // The bottom h rows of the board at the top; below them nothing was drawn.
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, 0, 624, h,
                         [h](int dx, int dy) { return PatternPixel(5 + dx, 449 - h + dy); }));
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, h, 624, 384 - h, Colour(kMarker)));
  }
  // The last frame shows the whole board at (x + 3, y + 3), exactly where the regular
  // presentation puts it (which leaves out the board's last column, x 631 here).
  const TSurface& revealed = frames.back().Pixels;
  EXPECT_TRUE(RegionIs(revealed, 0, 0, 624, 384,
                       [](int dx, int dy) { return PatternPixel(5 + dx, 65 + dy); }));
  PresentBoard();
  EXPECT_TRUE(SameRegion(Form1->Surface(), 8, 68, revealed, 0, 0, 623, 384));
}

TEST(RevealBoard, AfterAWipeTheBlackGivesWayFromTheTopDown) {
  TProgram p;
  AnimationFlags();
  FillBoardWithPattern();
  WipeBoard();
  TFrameRecorder rec(p, kWindowBoard, std::nullopt);  // watching, not repainting
  RevealBoard();
  p.RunFor(5);
  rec.Stop();
  const auto& frames = rec.Frames();
  ASSERT_EQ(frames.size(), 49u);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const int h = SlideOffsets()[i];
    // The topmost shown row is board row 384 - h; under the revealed part, still black.
    EXPECT_EQ(PatternRow(frames[i].Pixels.Pixel(0, 0)), 449 - h);
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, h, 624, 384 - h, Colour(0)));
  }
}
