// The high-score screen, a new entry at the end of a game, and the end of its name entry.
#include "highscores/screen.h"

#include <string>

#include "highscores/table.h"
#include "presentation/play_area.h"
#include "state/difficulty.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/high_scores.h"

namespace {
const char kTitle[] = "Highscore - DIE TOP 10";
// 4 spaces, "Name", 20 spaces, "Punkte", 15 spaces, "Modus", 4 spaces: 58 characters.
const char kColumnHeader[] = "    Name                    Punkte               Modus    ";
static_assert(sizeof(kColumnHeader) - 1 == 58);

constexpr COLORREF kWhite = RGB(255, 255, 255), kOlive = RGB(128, 128, 0),
                   kYellow = RGB(255, 255, 0), kGrey = RGB(128, 128, 128), kGreen = RGB(0, 255, 0),
                   kCyan = RGB(0, 255, 255), kMagenta = RGB(255, 0, 255);

// Every font of the screen: a character height in pixels, TrueType preferred. "DEFAULT"
// names no installed face; the font matching picks a script face for it.
HFONT ScreenFont(int height, int width, int orientation, int weight, bool italic, bool underline,
                 const char* face) {
  const uint32_t family = face == std::string_view("DEFAULT") ? FF_SCRIPT : FF_DONTCARE;
  return CreateFontA(-height, width, 0, orientation, weight, italic, underline, 0, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, DEFAULT_PITCH | family, face);
}

// Creates and selects a font, draws, then puts the previous font back and deletes it.
template <class F>
void WithFont(HDC dc, HFONT font, F draw) {
  HFONT previous = SelectObject(dc, font);
  draw();
  SelectObject(dc, previous);
  DeleteObject(font);
}

// No data outside the difficulty table is read for a damaged file's mode.
const char* ModeText(uint8_t mode) { return IsDifficulty(mode) ? Difficulties[mode].Name : ""; }
}  // namespace

void DrawHighlightedText(HDC canvas, uint16_t x, uint16_t y, COLORREF colour,
                         std::string_view text) {
  // A one-pixel white edge at the upper left of every text.
  SetTextColor(canvas, kWhite);
  TextOutA(canvas, int(x) - 1, int(y) - 1, text);
  SetTextColor(canvas, colour);
  TextOutA(canvas, x, y, text);
}

void DrawHighlightedText(HDC canvas, uint16_t x, uint16_t y, COLORREF colour, const char* text) {
  DrawHighlightedText(canvas, x, y, colour, std::string_view(text));
}

void ShowHighScores() {
  Game.MenuPage = mpNone;
  PaintBackground(mpNone);  // background and the bare panel, no item texts
  HDC bb = BackBuffer();
  SetBkMode(bb, TRANSPARENT);
  SetTextAlign(bb, TA_LEFT | TA_TOP);

  // Orientations that differ from the escapement change nothing visible; they are
  // asked for all the same.
  WithFont(bb, ScreenFont(30, 20, 12, 100, true, false, "DEFAULT"),
           [&] { DrawHighlightedText(bb, 25, 90, kOlive, kTitle); });
  WithFont(bb, ScreenFont(30, 20, 10, 200, true, false, "DEFAULT"),
           [&] { DrawHighlightedText(bb, 30, 90, kYellow, kTitle); });
  WithFont(bb, ScreenFont(17, 12, 0, 300, false, true, "VERDANA"), [&] {
    DrawHighlightedText(bb, 29, 132, kGrey, kColumnHeader);
    DrawHighlightedText(bb, 30, 130, kWhite, kColumnHeader);
  });

  WithFont(bb, ScreenFont(22, 12, 0, 900, false, false, "DEFAULT"), [&] {
    for (int i = 1; i <= kHighScorePlaces; ++i) {
      const THighScoreEntry& e = HighScores[i];
      const uint16_t y = uint16_t(140 + 25 * i);
      SetTextAlign(bb, TA_LEFT | TA_TOP);
      DrawHighlightedText(bb, 57, y, e.Editing ? kYellow : kGreen, e.Name.View());
      SetTextAlign(bb, TA_CENTER | TA_TOP);
      DrawHighlightedText(bb, 320, y, kCyan, std::to_string(e.Score));
      SetTextAlign(bb, TA_LEFT | TA_TOP);
      DrawHighlightedText(bb, 480, y, kMagenta, ModeText(e.Mode));
    }
  });
  PresentPlayArea();
}

bool CheckHighScore() {
  Game.Running = false;
  // Unsigned: a score equal to the tenth does not enter.
  if (Game.Score <= HighScores[kHighScorePlaces].Score) return false;
  for (int i = 1; i <= kHighScorePlaces; ++i) HighScores[i].Editing = false;
  // Emptying a field that held a name runs Edit1Change at once; no entry is marked yet,
  // so it only redraws the table.
  Form1->Edit1->SetText("");

  // Entries with an equal score stay above the new one; the old tenth is lost.
  int place = 1;
  while (HighScores[place].Score >= Game.Score) ++place;  // ends at 10 at the latest
  for (int i = kHighScorePlaces - 1; i >= place; --i) HighScores[i + 1] = HighScores[i];
  THighScoreEntry& e = HighScores[place];
  e.Name.Assign("");
  e.Score = Game.Score;
  e.Mode = Game.Difficulty;
  e.Editing = true;

  Form1->Edit1->SetEnabled(true);
  Form1->Edit1->SetFocus();
  ShowHighScores();
  return true;
}

void EndNameEntry() {
  // The screen is not redrawn: the row keeps its yellow name until the table is shown
  // again. The field keeps its text; the next CheckHighScore empties it.
  Form1->Edit1->SetEnabled(false);
  int place = 0;
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    if (HighScores[i].Editing && place == 0) place = i;
    HighScores[i].Editing = false;
  }
  // Another game in the same folder may have saved meanwhile: then the table shown is
  // the merged one that was saved.
  if (SaveHighScoresWithNewEntry(place)) ShowHighScores();
}
