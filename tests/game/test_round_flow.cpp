// Round flow: the end-of-round checks and their order, what follows each kind of end,
// lives, levels and speed, new and resumed games.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "menus/menu_pages.h"
#include "presentation/banners.h"
#include "presentation/menu_panel.h"
#include "tests/game/game_helpers.h"

using namespace game_test;

namespace {

constexpr int kBannerX = 166, kBannerY = 200, kBannerW = 300, kBannerH = 100;

// Watches for the next closing sequence and takes the window's banner rectangle one
// second after it began (in the middle of the three-second pulse). The watch runs as
// scheduled actions, so it also sees what happens inside a handler's nested waits.
class TBannerWatch {
 public:
  explicit TBannerWatch(TProgram& p) : FProgram(p) {
    FState->WasBusy = Game.Busy;  // a sequence already running is not the one watched for
    Poll();
  }
  bool Captured() const { return FState->Captured; }
  // The banner of kind shows in one of its four pulse phases.
  bool Shows(TRoundEndKind kind) const;

  struct TState {
    bool WasBusy = false;
    bool Started = false, Captured = false;
    uint64_t Since = 0;
    TPixels Pixels;
  };

 private:
  TProgram& FProgram;
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  void Poll();
};

// One look at the game every 5 virtual ms until the banner is taken; it holds the state
// weakly, so a watch that has gone stops looking.
struct TBannerPoll {
  THeadlessBackend* Backend;
  std::weak_ptr<TBannerWatch::TState> Watch;
  void operator()() const {
    std::shared_ptr<TBannerWatch::TState> s = Watch.lock();
    if (!s || s->Captured) return;
    if (!s->Started && Game.Busy && !s->WasBusy) {
      s->Started = true;
      s->Since = Backend->Now();
    }
    s->WasBusy = Game.Busy;
    if (s->Started && Backend->Now() - s->Since >= 1000) {
      for (int y = 0; y < kBannerH; ++y)
        for (int x = 0; x < kBannerW; ++x)
          s->Pixels.push_back(Form1->Surface().Pixel(kBannerX + x, kBannerY + y));
      s->Captured = true;
      return;
    }
    Backend->At(Backend->Now() + 5, *this);
  }
};

void TBannerWatch::Poll() {
  THeadlessBackend* b = &FProgram.Backend();
  b->At(b->Now() + 5, TBannerPoll{b, FState});
}

bool TBannerWatch::Shows(TRoundEndKind kind) const {
  if (!FState->Captured) return false;
  for (int phase = 1; phase <= 4; ++phase) {
    TSurface s(kBannerW, kBannerH);
    TCanvas c(&s);
    SetBkMode(&c, TRANSPARENT);
    const int t = BannerPulseSizes[phase];
    DrawOutlinedText(&c, int16_t(216 - 2 * t - kBannerX), 215 - kBannerY, uint8_t(t + 10),
                     RoundEndTexts[kind].Title);
    DrawOutlinedText(&c, int16_t(220 - 2 * t - kBannerX), 260 - kBannerY, uint8_t(t),
                     RoundEndTexts[kind].Subtitle);
    if (s.Pixels == FState->Pixels) return true;
  }
  return false;
}

void ExpectBanner(const TBannerWatch& w, TRoundEndKind kind) {
  ASSERT_TRUE(w.Captured()) << "no closing sequence seen";
  for (int k = rkCleared; k <= rkGameOver; ++k)
    EXPECT_EQ(w.Shows(TRoundEndKind(k)), k == kind) << RoundEndTexts[k].Title;
}

// The lives box shows digit d (its one cell at x 143..151, y 27..43 of the back buffer).
bool LivesBoxShows(TProgram& p, int d) {
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 9; ++x)
      if (p.BackBufferPixel(143 + x, 27 + y) != TProgram::PicturePixel(DigitStrip(), 10 * d + x, y))
        return false;
  return true;
}

// Leaves one pill, next to the hero, and holds the key that walks onto it.
void HoldTowardsTheLastPill(TProgram& p) {
  struct TWay {
    int dx, dy, vk;
  } ways[] = {{1, 0, VK_RIGHT}, {-1, 0, VK_LEFT}, {0, 1, VK_DOWN}, {0, -1, VK_UP}};
  for (const TWay& w : ways) {
    const int col = Player.Col + w.dx, row = Player.Row + w.dy;
    if (!OpenCell(col, row)) continue;
    LeavePillsOnlyAt({{col, row}});
    p.PressKey(w.vk);
    return;
  }
  FAIL() << "the hero start has no open neighbour";
}

}  // namespace

TEST(RoundFlow, ChecksInTheirOrderAndWhatEachKindLeaves) {
  // StepPlayer with the state as given; what the round end left afterwards.
  struct Case {
    const char* what;
    bool noPills, caught, noTime;
    uint8_t lives;
    TRoundEndKind kind;
    uint8_t livesAfter, levelAfter;
    bool running;
  } cases[] = {
      {"cleared", true, false, false, 3, rkCleared, 3, 2, true},
      {"cleared beats caught", true, true, false, 3, rkCleared, 3, 2, true},
      {"cleared beats caught, on the last life too", true, true, false, 1, rkCleared, 1, 2, true},
      {"cleared beats the time-out", true, false, true, 1, rkCleared, 1, 2, true},
      {"caught", false, true, false, 3, rkCaught, 2, 1, true},
      {"caught and out of time: one life only", false, true, true, 2, rkCaught, 1, 1, true},
      {"time-out", false, false, true, 2, rkTimeOut, 1, 1, true},
      {"caught on the last life", false, true, false, 1, rkGameOver, 0, 1, false},
      {"time-out on the last life", false, false, true, 1, rkGameOver, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProgram p;
    StartLevel(1, 4);
    RemoveGhosts();
    Game.Lives = c.lives;
    Game.Score = 777;
    if (c.noPills) LeavePillsOnlyAt({});
    Player.Caught = c.caught;
    if (c.noTime) Game.TimeLeft = 0;
    TBannerWatch watch(p);
    p.PressKey(VK_RIGHT);
    p.ClearSounds();
    StepPlayer();
    ExpectBanner(watch, c.kind);
    EXPECT_EQ(Game.Lives, c.livesAfter);
    EXPECT_EQ(Game.Level, c.levelAfter);
    EXPECT_EQ(Game.Running, c.running);
    EXPECT_FALSE(Game.Busy);
    EXPECT_EQ(Game.Score, 777) << "the score survives lives and levels";
    if (c.kind != rkCleared) {
      EXPECT_TRUE(LivesBoxShows(p, c.livesAfter));
    }
    if (c.running) {
      // The next round is set up, and the hero already set off in this same step.
      EXPECT_FALSE(Player.Caught);
      EXPECT_EQ(Game.TimeLeft, LevelTimeLimits[c.levelAfter]);
      EXPECT_EQ(Game.PillsLeft, PillsOnBoard());
      EXPECT_GT(Game.PillsLeft, 100);
      EXPECT_EQ(Player.DirX, 1);
      EXPECT_EQ(Player.OffsetX, Game.SpeedBase + Player.SpeedBonus);
      // RECO before the wipe and again before the next round.
      EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndReco, sndReco}));
    } else {
      // The game is over: the hero did not move, and no next round was set up.
      EXPECT_EQ(Player.OffsetX, 0);
      EXPECT_EQ(Player.Col, 0);
      EXPECT_FALSE(Game.CanContinue);
      EXPECT_EQ(p.SoundsPlayed(), (std::vector<int>{sndReco}));
    }
  }
}

TEST(RoundFlow, ThreeCapturesThenGameOverAndNoWayToContinue) {
  TProgram p;
  StartLevel(1);
  const TRoundEndKind kinds[] = {rkCaught, rkCaught, rkGameOver};
  for (int capture = 1; capture <= 3; ++capture) {
    SCOPED_TRACE(testing::Message() << "capture " << capture);
    RemoveGhosts();
    PutGhost(1, Player.Col, Player.Row, 0, 1);
    TBannerWatch watch(p);
    ASSERT_TRUE(p.RunUntilTrue([&] { return Game.Lives == 3 - capture; }, 30000));
    ExpectBanner(watch, kinds[capture - 1]);
    EXPECT_TRUE(LivesBoxShows(p, 3 - capture));
    EXPECT_EQ(Game.Level, 1);
    if (capture < 3) {
      EXPECT_TRUE(Game.Running);
      EXPECT_EQ(Game.PillsLeft, 223);
    }
  }
  EXPECT_FALSE(Game.Running);
  EXPECT_FALSE(Game.CanContinue);
  EXPECT_EQ(Game.MenuPage, mpMain);
  // "weiterspielen" is refused: nothing starts, no sound.
  p.ClearSounds();
  p.ClickItem(5);
  p.RunFor(500);
  EXPECT_FALSE(Game.Running);
  EXPECT_TRUE(p.SoundsPlayed().empty());
}

TEST(RoundFlow, TimeOutOnExtrem) {
  struct Case {
    uint8_t lives;
    TRoundEndKind kind;
  } cases[] = {{3, rkTimeOut}, {2, rkTimeOut}, {1, rkGameOver}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.lives) << " lives");
    TProgram p;
    StartLevel(1, 4);
    RemoveGhosts();
    Game.Lives = c.lives;
    Game.TimeLeft = 3;
    TBannerWatch watch(p);
    ASSERT_TRUE(p.RunUntilTrue([&] { return Game.Lives == c.lives - 1; }, 10000));
    ExpectBanner(watch, c.kind);
    EXPECT_EQ(Game.Level, 1);
    if (c.kind == rkTimeOut) {
      // The level again with its full time (the first countdown step after the reveal
      // may already have taken a second off).
      EXPECT_TRUE(Game.Running);
      EXPECT_GE(Game.TimeLeft, LevelTimeLimits[1] - 1);
      EXPECT_EQ(Game.PillsLeft, 223);
    } else {
      EXPECT_FALSE(Game.Running);
    }
  }
}

TEST(RoundFlow, TheLastPillEatenAsAGhostTouchesClearsTheLevel) {
  TProgram p;
  StartLevel(1);
  RemoveGhosts();
  // The hero 20 px into its step from (5, 0) to (6, 0), where the last pill lies; a ghost
  // comes from (7, 0) leftwards. It touches the hero only in the step after the pill.
  LeavePillsOnlyAt({{6, 0}});
  PutHero(5, 0);
  Player.DirX = 1;
  Player.OffsetX = 20;
  PutGhost(1, 7, 0, -1, 0, -10);
  p.ClearSounds();
  NextGameStep(p);
  ASSERT_EQ(Game.PillsLeft, 0);
  ASSERT_FALSE(Player.Caught);
  ASSERT_EQ(Game.Level, 1);
  TBannerWatch watch(p);
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Level == 2; }, 30000));
  ExpectBanner(watch, rkCleared);
  EXPECT_EQ(Game.Lives, 3);
  const std::vector<int> sounds = p.SoundsPlayed();
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], sndPoint);
  EXPECT_EQ(sounds[1], sndIncoming) << "the ghost did touch the hero";
}

TEST(RoundFlow, LevelsCycleAndEveryCycleIsFaster) {
  struct Case {
    uint8_t level, speedBase;
    uint8_t nextLevel, nextSpeedBase;
  } cases[] = {{1, 2, 2, 2}, {3, 2, 4, 2}, {7, 4, 8, 4}, {8, 2, 1, 3},
               {8, 3, 1, 4}, {8, 5, 1, 6}, {8, 6, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "level " << int(c.level) << " SpeedBase " << int(c.speedBase));
    TProgram p;
    StartLevel(c.level);
    RemoveGhosts();
    Game.SpeedBase = c.speedBase;
    Game.Score = 4321;
    HoldTowardsTheLastPill(p);
    ASSERT_TRUE(p.RunUntilTrue([&] { return Game.Level != c.level; }, 30000));
    EXPECT_EQ(Game.Level, c.nextLevel);
    EXPECT_EQ(Game.SpeedBase, c.nextSpeedBase);
    EXPECT_EQ(Game.Lives, 3);
    EXPECT_EQ(Game.Score, 4321 + 2);  // the last pill on "leicht"
    EXPECT_TRUE(Game.Running);
  }
}

TEST(RoundFlow, NewGameStartsFromScratch) {
  TProgram p;
  StartLevel(5, 3);
  Game.Score = 999;
  Game.Lives = 1;
  Game.SpeedBase = 5;
  Game.CanContinue = true;
  Game.MenuPage = mpMain;
  NewGame();
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.Level, 1);
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_EQ(Game.SpeedBase, 2);
  EXPECT_EQ(Player.SpeedBonus, 1);
  EXPECT_FALSE(Game.CanContinue);
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_TRUE(Game.Running);
  EXPECT_EQ(Game.PillsLeft, 223);
  EXPECT_TRUE(LivesBoxShows(p, 3));
}

TEST(RoundFlow, PauseAndContinue) {
  TProgram p;
  StartLevel(1);
  RemoveGhosts();
  p.RunFor(200);
  // The options button pauses the game; "weiterspielen" resumes it where it stood.
  p.ClickItem(1);
  ASSERT_FALSE(Game.Running);
  ASSERT_TRUE(Game.CanContinue);
  Form1->Edit1->SetEnabled(true);
  ContinueGame();
  EXPECT_TRUE(Game.Running);
  EXPECT_FALSE(Game.CanContinue);
  EXPECT_EQ(Game.MenuPage, mpNone);
  EXPECT_FALSE(Form1->Edit1->Enabled());
  EXPECT_EQ(Game.PillsLeft, 223);
  EXPECT_EQ(Game.Lives, 3);
  // Play goes on: the held key walks the hero.
  p.PressKey(VK_UP);
  EXPECT_TRUE(p.RunUntilTrue([] { return Player.Row == 11; }, 2000));
}
