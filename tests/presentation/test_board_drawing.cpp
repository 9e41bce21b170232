// The board and its figures in the back buffer: tiles by cell state and tile set, the
// power pill's blinking, the hero's frames, the ghosts' colours, fright, blinking and
// eyes, the rising score labels, and the order in which they are laid over each other.
#include <gtest/gtest.h>

#include "game/round_flow.h"
#include "presentation/board_drawing.h"
#include "presentation_support.h"

using namespace presentation_test;

namespace {

// What the back buffer must hold: a copy of before with the given copies made on it,
// from the game's own pictures.
TSurface Expected(const TSurface& before, const std::function<void(HDC)>& draw) {
  TSurface s = before;
  TCanvas dc(&s);
  draw(&dc);
  return s;
}

testing::AssertionResult BackBufferIs(const TSurface& want) {
  const TSurface& bb = BackBufferImage()->Bitmap;
  return SameRegion(bb, 0, 0, want, 0, 0, bb.Width, bb.Height);
}

}  // namespace

TEST(BoardTiles, PowerPillSmallOnOddPhasesLargeOnEvenPillNeverChanges) {
  TProgram p;
  ASSERT_FALSE(RegionIs(PictureOf(TileSheet()), 350, 0, 24, 24, Picture(TileSheet(), 350, 25)))
      << "the small and the large power pill must differ for this test to see anything";
  QuietRound(1);
  Board[CellIndex(3, 4)] = csPowerPill;
  Board[CellIndex(5, 4)] = csPill;
  struct {
    uint8_t Phase;
    int PowerY;
  } cases[] = {{1, 0}, {2, 25}, {3, 0}, {0, 25}, {255, 0}};
  for (auto [phase, powerY] : cases) {
    SCOPED_TRACE(int(phase));
    Game.AnimPhase = phase;
    DrawBoard();
    EXPECT_TRUE(RegionIs(p.BackBuffer(), CellX(3), CellY(4), 24, 24, Picture(TileSheet(), 350, powerY)));
    EXPECT_TRUE(RegionIs(p.BackBuffer(), CellX(5), CellY(4), 24, 24, Picture(TileSheet(), 350, 0)));
  }
}

TEST(BoardTiles, EveryCellFromItsStateWallsFromTheLevelsTileSet) {
  TProgram p;
  // Levels 1..8 use the tile-sheet rows 3, 4, 2, 1, 2, 3, 4, 2.
  struct {
    uint8_t Level;
    int SetY;
  } cases[] = {{2, 75}, {4, 0}, {1, 50}, {3, 25}, {7, 75}};
  for (auto [level, setY] : cases) {
    SCOPED_TRACE(int(level));
    QuietRound(level);
    // A vertical straight, a horizontal straight, a corner and the filler.
    const struct {
      int Col, Row;
      uint8_t Code;
    } walls[] = {{0, 0, 2}, {1, 0, 11}, {25, 15, 4}, {2, 7, tcFiller}};
    for (auto w : walls) {
      Board[CellIndex(w.Col, w.Row)] = csBlocked;
      LevelMaps[level][CellIndex(w.Col, w.Row)] = w.Code;
    }
    Player.Col = 10;  // off the corner in (25, 15)
    Board[CellIndex(9, 9)] = csPill;
    TSurface before = p.BackBuffer();
    DrawBoard();
    TSurface want = Expected(before, [&](HDC dc) {
      for (int i = 0; i < kMapCells; ++i) {
        const int col = i % 26, row = i / 26;
        int sx = 375, sy = 0;  // empty floor, always from the first row
        if (Board[i] == csPill) sx = 350;
        if (Board[i] == csBlocked) sx = 25 * LevelMaps[level][i], sy = setY;
        BitBlt(dc, CellX(col), CellY(row), 24, 24, TileSheet(), sx, sy, SRCCOPY);
      }
    });
    // Also: nothing outside the 624 x 384 board changed.
    EXPECT_TRUE(BackBufferIs(want));
    EXPECT_TRUE(RegionIs(p.BackBuffer(), CellX(0), CellY(0), 24, 24, Picture(TileSheet(), 50, setY)));
    EXPECT_TRUE(RegionIs(p.BackBuffer(), CellX(2), CellY(7), 24, 24, Picture(TileSheet(), 375, setY)));
    EXPECT_TRUE(RegionIs(p.BackBuffer(), CellX(4), CellY(0), 24, 24, Picture(TileSheet(), 375, 0)));
  }
}

TEST(Hero, FrameByDirectionFacingAndPhase) {
  TProgram p;
  struct {
    const char* Name;
    int8_t DirX, DirY;
    uint8_t Facing;
    int Even, Odd;  // HeroFrame on an even and an odd phase
  } cases[] = {
      {"moving left", -1, 0, 1, 0, 22},
      {"moving up", 0, -1, 1, 44, 66},
      {"moving down", 0, 1, 3, 88, 110},
      {"moving right", 1, 0, 3, 132, 154},
      {"DirX decides first", 1, 1, 0, 132, 154},
      {"DirX decides first, left", -1, -1, 2, 0, 22},
      {"standing after moving up", 0, 0, 0, 44, 44},
      {"standing at a round start, facing right", 0, 0, 1, 132, 132},
      {"standing after moving down", 0, 0, 2, 88, 88},
      {"standing after moving left", 0, 0, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Player.DirX = c.DirX;
    Player.DirY = c.DirY;
    Player.Facing = c.Facing;
    Game.AnimPhase = 6;
    EXPECT_EQ(HeroFrame(), c.Even);
    Game.AnimPhase = 7;
    EXPECT_EQ(HeroFrame(), c.Odd);
  }
}

TEST(Hero, CopiedTwoPixelsInsideItsCellCoveringThePillBeneath) {
  TProgram p;
  struct {
    uint8_t Col, Row;
    int8_t DirX, DirY, OffsetX, OffsetY;
    uint8_t Phase;
    int Frame, X, Y;
  } cases[] = {
      {3, 2, -1, 0, -5, 0, 1, 22, 74, 115},
      {3, 2, 0, 1, 0, 7, 0, 88, 79, 122},
      {0, 12, 0, 0, 0, 0, 4, 132, 7, 355},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Frame);
    QuietRound(1);
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 16; ++row) Board[CellIndex(col, row)] = csPill;
    Player.Col = c.Col;
    Player.Row = c.Row;
    Player.DirX = c.DirX;
    Player.DirY = c.DirY;
    Player.OffsetX = c.OffsetX;
    Player.OffsetY = c.OffsetY;
    Game.AnimPhase = c.Phase;
    DrawBoard();
    TSurface before = p.BackBuffer();
    DrawHero();
    EXPECT_TRUE(BackBufferIs(Expected(before, [&](HDC dc) {
      BitBlt(dc, c.X, c.Y, 20, 20, HeroStrip(), c.Frame, 0, SRCCOPY);
    })));
  }
}

namespace {

struct TGhostCase {
  const char* Name;
  uint8_t Colour;
  bool Eaten, PowerMode;
  uint8_t Difficulty;
  uint32_t SincePower;  // ms from the power pill to the drawing
  uint8_t Phase;
  int Want;  // x in the ghost strip; -1: nothing drawn
};

// Draws one ghost in the given state over a pill and checks what was ORed where.
void CheckGhost(TProgram& p, const TGhostCase& c, int slot = 1) {
  SCOPED_TRACE(c.Name);
  QuietRound(1);
  Board[CellIndex(7, 3)] = csPill;
  TGhost& g = Ghosts[slot];
  g.Colour = c.Colour;
  g.Eaten = c.Eaten;
  g.Col = 7;
  g.Row = 3;
  g.DirX = 1;
  g.OffsetX = 6;
  Game.PowerMode = c.PowerMode;
  Game.Difficulty = c.Difficulty;
  Game.PowerStart = GetTickCount() - c.SincePower;
  Game.AnimPhase = c.Phase;
  DrawBoard();
  TSurface before = p.BackBuffer();
  DrawGhosts();
  EXPECT_TRUE(BackBufferIs(Expected(before, [&](HDC dc) {
    // 5 pixels into the cell, 3 below its top, by OR.
    if (c.Want >= 0)
      BitBlt(dc, 24 * 7 + 10 + 6, 24 * 3 + 68, 14, 22, GhostStrip(), c.Want, 0, SRCPAINT);
  })));
}

}  // namespace

TEST(Ghosts, PictureByColourPowerModeEatenAndPhase) {
  TProgram p;
  // On "leicht" power lasts 15000 ms and its last third begins after 10000 ms.
  const TGhostCase cases[] = {
      {"red, even", 1, false, false, 2, 0, 0, 0},
      {"red, odd", 1, false, false, 2, 0, 1, 15},
      {"green, odd", 2, false, false, 2, 0, 3, 45},
      {"blue, even", 4, false, false, 2, 0, 2, 90},
      {"magenta, even", 5, false, false, 2, 0, 0, 120},
      {"magenta, odd", 5, false, false, 2, 0, 1, 135},
      {"frightened, even", 3, false, true, 2, 9999, 0, 150},
      {"frightened, odd", 3, false, true, 2, 9999, 1, 165},
      {"late, even: white", 3, false, true, 2, 10000, 0, 150},
      {"late, odd: its own colour", 3, false, true, 2, 10000, 1, 75},
      {"late magenta, odd", 5, false, true, 2, 14000, 1, 135},
      {"eaten, even: eyes", 2, true, true, 2, 500, 0, 180},
      {"eaten, odd: eyes", 2, true, true, 2, 500, 1, 195},
      {"eaten, late, even: eyes", 2, true, true, 2, 10000, 2, 180},
      {"eaten, late, odd: nothing", 2, true, true, 2, 10000, 3, -1},
  };
  for (const TGhostCase& c : cases) CheckGhost(p, c);
}

TEST(Ghosts, FrightenedGhostStartsToBlinkAtTwoThirdsOfThePowerTime) {
  TProgram p;
  // Power lasts 20000, 15000, 12000 and 10000 ms: two thirds, rounded to the nearest ms.
  const struct {
    uint8_t Difficulty;
    uint32_t Limit;
  } cases[] = {{1, 13333}, {2, 10000}, {3, 8000}, {4, 6667}};
  for (auto [difficulty, limit] : cases) {
    SCOPED_TRACE(int(difficulty));
    // On an odd phase a frightened ghost is white (165) until it blinks to its colour (75).
    CheckGhost(p, {"a millisecond before", 3, false, true, difficulty, limit - 1, 1, 165});
    CheckGhost(p, {"from the limit on", 3, false, true, difficulty, limit, 1, 75});
  }
}

TEST(Ghosts, AllSixSlotsAreDrawnTheSixthInTheFirstColour) {
  TProgram p;
  CheckGhost(p, {"slot 6, even", 1, false, false, 2, 0, 0, 0}, 6);
  CheckGhost(p, {"slot 6, odd", 1, false, false, 2, 0, 1, 15}, 6);
  // A free slot (colour 0) is skipped.
  CheckGhost(p, {"free slot", 0, false, false, 2, 0, 1, -1}, 4);
}

TEST(ScoreLabels, RiseOnePixelPerStepAndStopAtTheTopOfTheBoard) {
  TProgram p;
  // As an eaten ghost leaves them: X = column x 24 (592 for column 25), Y = row x 24 - 10.
  const struct {
    const char* Name;
    int32_t X, Y;
    uint8_t Label;
    int Draws;   // how many game steps show it
    int FirstY;  // board y of its first drawing
  } cases[] = {
      {"row 0: once at the top", 48, -10, 0, 1, 0},
      {"row 1: fifteen times", 240, 14, 1, 15, 13},
      {"row 5: 98 times", 96, 110, 5, 98, 109},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QuietRound(1);
    Player.Col = 0;
    Player.Row = 0;
    ScorePopups[2] = {c.X, c.Y, 100, c.Label};
    int draws = 0, lastY = c.FirstY + 1;
    for (int step = 0; step < 120; ++step) {
      DrawBoard();
      DrawHero();
      DrawGhosts();
      TSurface before = p.BackBuffer();
      DrawScorePopups();
      if (SameRegion(p.BackBuffer(), 0, 0, before, 0, 0, 637, 457)) continue;
      ++draws;
      const int y = std::max(lastY - 1, 0);
      lastY = y;
      ASSERT_TRUE(BackBufferIs(Expected(before,
                                        [&](HDC dc) {
                                          BitBlt(dc, c.X + 5, y + 65, 36, 29, ScoreLabelStrip(),
                                                 37 * c.Label, 0, SRCPAINT);
                                        })))
          << "drawing " << draws;
    }
    EXPECT_EQ(draws, c.Draws);
    EXPECT_LE(ScorePopups[2].Timer, 1);  // the slot is free again for the next eaten ghost
  }
}

TEST(ScoreLabels, AGhostEatenInColumn25LeavesItsLabelAtX597) {
  TProgram p;
  QuietRound(1);
  Game.PowerMode = true;
  Game.PowerStart = GetTickCount();
  Ghosts[1] = {0, 1, 0, 0, 25, 5, 1, false};
  Player.Col = 25;
  Player.Row = 5;
  CheckCollisions();  // eats the ghost and places its label
  ASSERT_TRUE(Ghosts[1].Eaten);
  DrawBoard();
  DrawHero();
  DrawGhosts();
  TSurface before = p.BackBuffer();
  DrawScorePopups();
  // The label, "100", 36 wide: from x 597, so it ends at the right edge of the board
  // area rather than beyond the window.
  EXPECT_TRUE(BackBufferIs(Expected(before, [](HDC dc) {
    BitBlt(dc, 597, 24 * 5 - 10 - 1 + 65, 36, 29, ScoreLabelStrip(), 0, 0, SRCPAINT);
  })));
}

TEST(Hero, AtARoundStartItStandsFacingRightMouthClosed) {
  TProgram p;
  Game.Difficulty = 2;
  NewGame();  // level 1: the hero starts in column 0, row 12
  for (uint8_t phase : {0, 1}) {
    Game.AnimPhase = phase;
    DrawBoard();
    DrawHero();
    EXPECT_TRUE(RegionIs(p.BackBuffer(), 7, 24 * 12 + 67, 20, 20, Picture(HeroStrip(), 132, 0)));
  }
}

TEST(Actors, GhostsOverTheHeroLabelsOverBoth) {
  TProgram p;
  QuietRound(1);
  Board[CellIndex(5, 5)] = csPill;
  Player.Col = 5;
  Player.Row = 5;
  Player.Facing = 3;
  Ghosts[2] = {1, 0, 0, 0, 5, 5, 4, false};
  ScorePopups[1] = {115, 121, 50, 2};
  Game.AnimPhase = 1;
  DrawBoard();
  TSurface before = p.BackBuffer();
  DrawActors();
  EXPECT_TRUE(BackBufferIs(Expected(before, [](HDC dc) {
    BitBlt(dc, 127, 187, 20, 20, HeroStrip(), 0, 0, SRCCOPY);
    BitBlt(dc, 130, 188, 14, 22, GhostStrip(), 105, 0, SRCPAINT);
    BitBlt(dc, 120, 185, 36, 29, ScoreLabelStrip(), 74, 0, SRCPAINT);
  })));
}

TEST(Play, TheWindowShowsThePowerPillBlinkingEvery300Ms) {
  TProgram p;
  QuietRound(1);
  Board[CellIndex(2, 2)] = csPowerPill;
  Game.Lives = 3;
  Game.TimeLeft = 100;
  Game.PillsLeft = 1;
  Game.SpeedBase = 2;
  Game.MenuPage = mpNone;
  Game.Running = true;
  // The cell as the window shows it: the back buffer's (53, 113) at (56, 116).
  TFrameRecorder rec(p, {8 + 48, 68 + 48, 24, 24}, std::nullopt);
  p.RunFor(2000);
  rec.Stop();
  const auto& frames = rec.Frames();
  ASSERT_GE(frames.size(), 6u);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    // Alternating pictures, and after the first change one every 300 ms (to within a
    // game step of 48 ms).
    const int y = RegionIs(frames[i].Pixels, 0, 0, 24, 24, Picture(TileSheet(), 350, 0)) ? 0 : 25;
    EXPECT_TRUE(RegionIs(frames[i].Pixels, 0, 0, 24, 24, Picture(TileSheet(), 350, y)));
    if (i > 0) {
      const int yb = RegionIs(frames[i - 1].Pixels, 0, 0, 24, 24, Picture(TileSheet(), 350, 0)) ? 0 : 25;
      EXPECT_NE(y, yb);
    }
    if (i > 1) {
      const int64_t gap = int64_t(frames[i].Time - frames[i - 1].Time);
      EXPECT_GE(gap, 300 - 48);
      EXPECT_LE(gap, 300 + 48);
    }
  }
}
