// The table screen and a new entry: where a final score enters, typing its name, Enter,
// and a game started before Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "presentation/play_area.h"
#include "shell/commands.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/highscores/highscore_support.h"
#include "tests/support/program.h"

using namespace highscore_test;

namespace {
// Pixels carry red in the top byte, unlike a COLORREF. Yellow with its bytes swapped would be
// 0x00FFFF, the cyan of the score column.
constexpr uint32_t kYellow = 0xFFFF00, kGreen = 0x00FF00, kMagenta = 0xFF00FF;

// Pixels of exactly one colour in a back-buffer rectangle.
int CountColour(TProgram& p, int x0, int y0, int w, int h, uint32_t colour) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += p.BackBufferPixel(x, y) == colour;
  return n;
}
// Row i's name and mode columns, clear of the neighbouring rows' ascenders and descenders.
int NamePixels(TProgram& p, int row, uint32_t colour) {
  // Row 10 gives y 393 to 409. Its text is placed at 140 + 25 * 10 = 390, so the band starts 3
  // pixels below that. The name starts at x 57, and 200 pixels of width end before the scores
  // centred on 320.
  return CountColour(p, 50, 143 + 25 * row, 200, 17, colour);
}
int ModePixels(TProgram& p, int row) {
  return CountColour(p, 475, 143 + 25 * row, 150, 17, kMagenta);
}

// What follows the game step in which the last life was lost.
void EndGame(uint16_t score, uint8_t difficulty = 3) {
  // Game.Running is left as it is, so a test that cares about it sets it beforehand. The
  // difficulty becomes the mode of the new entry.
  Game.Score = score;
  Game.Difficulty = difficulty;
  ShowGameEnd();
}

// Copies the global table into values, so the rows can still be compared after a new entry has
// shifted them.
std::vector<TRow> Table() {
  std::vector<TRow> rows;
  for (int i = 1; i <= 10; ++i)
    rows.push_back(
        {std::string(HighScores[i].Name.View()), HighScores[i].Score, HighScores[i].Mode});
  return rows;
}
}  // namespace

using HighScoreEntry = HighScoreTest;

// The places follow from a table running from 1000 down to 100 in steps of 100. 800 goes below
// 1000, 900 and the equal 800, so it is fourth; 801 beats that 800 and is third. 100 only equals
// the tenth row and gets no place, while 101 does.
TEST_F(HighScoreEntry, AFinalScoreEntersBelowTheEqualOnes) {
  const struct {
    uint16_t Score;
    int Place;  // 0: no entry
  } cases[] = {{0, 0}, {100, 0}, {101, 10}, {800, 4}, {801, 3}, {1000, 2}, {1001, 1}, {65535, 1}};
  for (const auto& c : cases) {
    // Each case needs the starting table: after an insert the next score would be ranked against
    // changed rows.
    TProgram p;
    const std::vector<TRow> old = Table();
    Game.Running = true;
    Game.MenuPage = mpNone;  // as in play
    EndGame(c.Score, 4);
    EXPECT_FALSE(Game.Running);
    if (c.Place == 0) {
      EXPECT_EQ(Game.MenuPage, mpMain) << c.Score;
      EXPECT_FALSE(Form1->Edit1->Enabled()) << c.Score;
      EXPECT_TRUE(TableIs(old)) << c.Score;
      continue;
    }
    std::vector<TRow> want = old;
    // Place 4 is index 3, behind the three rows that stay above. The name is empty until something
    // is typed, and the mode 4 is the difficulty given to EndGame.
    want.insert(want.begin() + (c.Place - 1), TRow{"", c.Score, 4});
    want.pop_back();  // the old tenth is gone
    EXPECT_TRUE(TableIs(want)) << c.Score;
    for (int i = 1; i <= 10; ++i)
      EXPECT_EQ(HighScores[i].Editing, i == c.Place) << c.Score << " entry " << i;
    EXPECT_TRUE(Form1->Edit1->Enabled());
    EXPECT_TRUE(Form1->Edit1->Focused());
    EXPECT_EQ(Game.MenuPage, mpNone);
    EXPECT_EQ(ReadBytes(), EncodeFile(old)) << "nothing is saved before Enter";
  }
}

TEST_F(HighScoreEntry, TypingFillsTheNameAndRedrawsTheTable) {
  TProgram p;
  EndGame(101);
  ASSERT_EQ(NamePixels(p, 10, kYellow), 0);  // still empty
  int yellow = 0;
  for (char c : std::string("ABCDEFGHIJK")) {
    p.Type(std::string(1, c));
    p.RunFor(1);
    const int now = NamePixels(p, 10, kYellow);
    // The length is read after the key, so growth is required for A to I. J brings it to 10, and K
    // finds the name full.
    if (HighScores[10].Name.Length < 10) {
      EXPECT_GT(now, yellow) << "after " << c;  // every keystroke shows
    }
    yellow = now;
  }
  EXPECT_EQ(HighScores[10].Name.View(), "ABCDEFGHIJ");
  EXPECT_EQ(Form1->Edit1->Text(), "ABCDEFGHIJ");
  // A row being edited is drawn in yellow instead of green, so green here would mean a leftover of
  // the normal drawing.
  EXPECT_EQ(NamePixels(p, 10, kGreen), 0);

  // Windows-1252 only: a character it cannot hold is refused.
  for (int i = 0; i < 10; ++i) p.Backend().TypeBackspace();
  p.Type("Ł\xC3\xB6\xE2\x82\xAC");  // "Łö€"
  p.RunFor(1);
  // Three characters were typed and two bytes arrive: ö is F6 and € is 80 in Windows-1252, while Ł
  // has no code there.
  EXPECT_EQ(HighScores[10].Name.View(), "\xF6\x80");

  // Typing over the main menu brings the table back.
  p.ClickItem(1);
  ASSERT_EQ(Game.MenuPage, mpMain);
  p.Type("x");
  p.RunFor(1);
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_EQ(HighScores[10].Name.View(), "\xF6\x80x");
}

TEST_F(HighScoreEntry, EnterWithAnEmptyFieldSavesAnEmptyName) {
  TProgram p;
  EndGame(1001);
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(HighScores[i].Editing) << i;
  const std::string f = ReadBytes();
  // The new entry is record 1: byte 0 is the name length, bytes 12 to 15 the score and byte 16 the
  // mode, here EndGame's default of 3.
  EXPECT_EQ(Byte(f, 0), 0);
  EXPECT_EQ(ScoreAt(f, 1), 1001u);
  EXPECT_EQ(Byte(f, 16), 3);
  // An empty name does not advance the shift counter, so the names after it must be encoded as if
  // that record were not there.
  EXPECT_EQ(f, EncodeFile(Table()));
}

TEST_F(HighScoreEntry, EnterAlreadyHeldEndsTheEntryAtTheNextTick) {
  TProgram p;
  // The key goes down before the entry exists, so the entry has to end because the key is held,
  // not because of a new press.
  p.PressKey(VK_RETURN);
  EndGame(501);
  ASSERT_TRUE(Form1->Edit1->Enabled());
  p.RunUntil(Form1->Timer1->NextDue);  // one tick
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(ReadBytes(), EncodeFile(Table()));
  EXPECT_EQ(HighScores[6].Score, 501u);
  EXPECT_EQ(HighScores[6].Name.Length, 0);
}

TEST_F(HighScoreEntry, AfterEnterTheRowStaysYellowUntilTheTableIsOpenedAgain) {
  TProgram p;
  // 850 lies between 900 and 800, hence row 3 below.
  EndGame(850);
  p.Type("Hans");
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(ReadBytes(), EncodeFile(Table()));
  EXPECT_EQ(HighScores[3].Name.View(), "Hans");
  EXPECT_GT(NamePixels(p, 3, kYellow), 0) << "the screen is not redrawn by Enter";
  p.ClickItem(1);
  p.ClickItem(6);
  // Opening the table draws it anew, and with Editing cleared by Enter the row turns green.
  EXPECT_EQ(NamePixels(p, 3, kYellow), 0);
  EXPECT_GT(NamePixels(p, 3, kGreen), 0);
  EXPECT_EQ(Form1->Edit1->Text(), "Hans");  // the field keeps its text
}

TEST_F(HighScoreEntry, ANewGameBeforeEnterLeavesTheFileAndTheNameYellow) {
  TProgram p;
  const std::string before = ReadBytes();
  EndGame(950);
  p.Type("Grete");
  p.RunFor(30);
  p.ClickItem(1);  // the main menu does not end the entry
  EXPECT_TRUE(Form1->Edit1->Enabled());
  p.ClickItem(4);
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Running; }, 10000));
  EXPECT_FALSE(Form1->Edit1->Enabled());
  p.HoldKey(VK_RETURN, 0, 60);  // Enter now ends nothing
  p.RunFor(100);
  EXPECT_EQ(ReadBytes(), before);
  p.ClickItem(1);
  p.ClickItem(6);
  // The name lives on in the table in memory although the file never received it. Editing also
  // stays set, because starting a game closes the field without finishing the entry.
  EXPECT_EQ(HighScores[2].Name.View(), "Grete");
  EXPECT_TRUE(HighScores[2].Editing);
  EXPECT_GT(NamePixels(p, 2, kYellow), 0);
  EXPECT_EQ(NamePixels(p, 1, kYellow), 0);
}

TEST_F(HighScoreEntry, AModeOutsideOneToFourShowsNoModeText) {
  TProgram p;
  // 0 and 5 lie just outside the valid range and 255 is the largest value the byte holds. Row 5
  // checks the upper valid mode, 4.
  HighScores[2].Mode = 0;
  HighScores[3].Mode = 5;
  HighScores[4].Mode = 255;
  HighScores[5].Mode = 4;
  ShowHighScores();
  EXPECT_GT(ModePixels(p, 1), 0);
  EXPECT_EQ(ModePixels(p, 2), 0);
  EXPECT_EQ(ModePixels(p, 3), 0);
  EXPECT_EQ(ModePixels(p, 4), 0);
  EXPECT_GT(ModePixels(p, 5), 0);
}

// The whole screen against its texts drawn one by one from the table of fonts, places
// and colours: each text first in white one pixel up and left, then in its colour.
TEST_F(HighScoreEntry, TheScreenShowsTitleHeaderAndTenRows) {
  TProgram p;
  HighScores[7].Editing = true;
  // The largest 32-bit score; printed as a signed number it would come out as -1.
  HighScores[8].Score = 4294967295u;
  struct TText {
    const char* Face;
    int Height, Width, Orientation, Weight;
    bool Italic, Underline;
    int X, Y;
    COLORREF Colour;
    unsigned Align;
    std::string Text;
  };
  // The header is underlined, so its leading and trailing spaces matter: they lengthen the line.
  const std::string header = std::string(4, ' ') + "Name" + std::string(20, ' ') + "Punkte" +
                             std::string(15, ' ') + "Modus" + std::string(4, ' ');
  ASSERT_EQ(header.size(), 58u);
  // clang-format off
  std::vector<TText> texts = {
      {"DEFAULT", 30, 20, 12, 100, true, false, 25, 90, RGB(128, 128, 0), TA_LEFT, "Highscore - DIE TOP 10"},
      {"DEFAULT", 30, 20, 10, 200, true, false, 30, 90, RGB(255, 255, 0), TA_LEFT, "Highscore - DIE TOP 10"},
      {"VERDANA", 17, 12, 0, 300, false, true, 29, 132, RGB(128, 128, 128), TA_LEFT, header},
      {"VERDANA", 17, 12, 0, 300, false, true, 30, 130, RGB(255, 255, 255), TA_LEFT, header},
  };
  // clang-format on
  const char* modes[] = {"", "Training", "leicht", "schwer", "extrem"};
  for (int i = 1; i <= 10; ++i) {
    const THighScoreEntry& e = HighScores[i];
    // Row 1 stands at 165 and row 10 at 390.
    const int y = 140 + 25 * i;
    texts.push_back({"DEFAULT", 22, 12, 0, 900, false, false, 57, y,
                     e.Editing ? RGB(255, 255, 0) : RGB(0, 255, 0), TA_LEFT,
                     std::string(e.Name.View())});
    texts.push_back({"DEFAULT", 22, 12, 0, 900, false, false, 320, y, RGB(0, 255, 255), TA_CENTER,
                     std::to_string(e.Score)});
    // The mode indexes a five-element array, so it must be 0 to 4 here; this test leaves the
    // loaded modes alone.
    texts.push_back({"DEFAULT", 22, 12, 0, 900, false, false, 480, y, RGB(255, 0, 255), TA_LEFT,
                     modes[e.Mode]});
  }

  PaintBackground(mpNone);
  // A copy of the bare background. The canvas draws on this copy, so the back buffer does not get
  // the expected texts.
  TSurface expected = p.BackBuffer();
  TCanvas dc(&expected);
  // With an opaque background the coloured text would wipe out the white one drawn under it.
  SetBkMode(&dc, TRANSPARENT);
  for (const TText& t : texts) {
    const uint32_t family = std::string(t.Face) == "DEFAULT" ? uint32_t(FF_SCRIPT) : 0u;
    // A negative height asks for the character height without the internal leading; a positive one
    // would give smaller letters.
    HFONT f =
        CreateFontA(-t.Height, t.Width, 0, t.Orientation, t.Weight, t.Italic, t.Underline, 0,
                    DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_LH_ANGLES, PROOF_QUALITY, family, t.Face);
    HFONT old = SelectObject(&dc, f);
    SetTextAlign(&dc, t.Align);
    SetTextColor(&dc, RGB(255, 255, 255));
    TextOutA(&dc, t.X - 1, t.Y - 1, t.Text);
    SetTextColor(&dc, t.Colour);
    TextOutA(&dc, t.X, t.Y, t.Text);
    // The font must be out of the canvas before it is deleted.
    SelectObject(&dc, old);
    DeleteObject(f);
  }

  p.ClickItem(6);
  ASSERT_EQ(Game.MenuPage, mpNone);
  int differ = 0;
  for (int y = 65; y < 455; ++y)
    for (int x = 0; x < 637; ++x) {
      // Differences are summed and reported once. A pixel missing on the window, which lies 3
      // right and 3 down, ends the test at once instead of failing for thousands of pixels.
      differ += p.BackBufferPixel(x, y) != expected.Pixel(x, y);
      if (p.FormPixel(x + 3, y + 3) != p.BackBufferPixel(x, y)) {
        ADD_FAILURE() << "the play area is not on the window at " << x << ", " << y;
        return;
      }
    }
  EXPECT_EQ(differ, 0);
  // And the texts are really there: the screen is not the bare background.
  PaintBackground(mpNone);
  // The back buffer is bare again while expected still holds the texts, so this counts the pixels
  // they cover. Without it, two empty pictures would also agree.
  int text = 0;
  for (int y = 65; y < 455; ++y)
    for (int x = 0; x < 637; ++x) text += p.BackBufferPixel(x, y) != expected.Pixel(x, y);
  EXPECT_GT(text, 5000);
}
