// The replay backend's own rules, on a small program recorded in the test: the recorded
// answers come back in their order and what the program shows reaches the output; where
// the program goes another way, or the stream ends, the program is asked to close once and
// the clock runs on by itself, until whoever runs the program is told it ignored that;
// paced, the replay keeps the recorded time on the output's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_backend.h"
#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_hooks.h"
#include "platform/core/replay/replay_stream.h"

namespace {
constexpr uint64_t kStart = 3'600'000;
constexpr int kTicks = 100;                       // 2.4 s of play: two digests of the state
constexpr uint64_t kRunOnLimit = 10 * 60 * 1000;  // how long a stopped replay waits for the close
constexpr uint8_t kWave[] = {'R', 'I', 'F', 'F'};

// The tiny program's state, its digest and the ticks the digest was taken at.
int CurrentTick = 0;
uint32_t State = 0;
std::vector<int> DigestTicks;
uint32_t Digest() {
  DigestTicks.push_back(CurrentTick);
  return State;
}

// Where the program goes another way than it went when recorded, at one tick; it stops
// there (the rest is the replay's to answer).
enum class TAside {
  None,
  PastTheEnd,         // asks on after the recorded run ended
  AnotherQuestion,    // asks for the focus where it asked for a key
  AnotherKey,         // asks for another key
  AnotherMark,        // notes a game's end where a game began
  AnotherFullscreen,  // asks to leave fullscreen where it asked to enter it
  AnotherState,       // its state differs from the recorded one
};

// A small program at the seam: every tick it asks what a game asks, shows a picture made
// of the answers, plays a sound now and then, and writes every answer down.
class TTinyProgram {
 public:
  explicit TTinyProgram(TAside aside = TAside::None, int at = -1) : FAside(aside), FAt(at) {}
  std::vector<std::string> Answers;
  std::vector<uint64_t> Clocks;     // the clock read at each tick
  std::vector<size_t> TickAnswers;  // how many answers there were as each tick began

  void Start(TBackend& b) {
    b.OpenWindow("tiny", TSurface{}, 10, 20, FForm.Width, FForm.Height);
    Note("seed", b.RandomSeed());
  }
  // Runs ticks 0 to last.
  void Run(TBackend& b, int last) {
    Start(b);
    for (int t = 0; t <= last; ++t) Tick(b, t);
  }
  void Tick(TBackend& b, int tick) {
    const bool aside = tick == FAt;
    CurrentTick = tick;
    TickAnswers.push_back(Answers.size());
    State = uint32_t(tick) + (aside && FAside == TAside::AnotherState ? 1000 : 0);
    const uint64_t now = b.Now();
    Clocks.push_back(now);
    Note("now", now);
    if (aside && (FAside == TAside::PastTheEnd || FAside == TAside::AnotherState)) return;
    if (aside && FAside == TAside::AnotherQuestion) {
      Note("focus", b.HasFocus());
      return;
    }
    const bool left = b.KeyDown(aside && FAside == TAside::AnotherKey ? VK_RIGHT : VK_LEFT);
    Note("left", left);
    if (aside && FAside == TAside::AnotherKey) return;
    const TPoint cursor = b.CursorPos();
    Note("cursor", uint64_t(cursor.X) * 100000 + uint64_t(cursor.Y));
    TBackendEvent ev;
    uint32_t events = 0;
    while (b.PollEvent(ev)) {
      Answers.push_back("event " + std::to_string(ev.Kind) + " " + std::to_string(ev.X) + " " +
                        std::to_string(ev.Y) + " " + ev.Text);
      ++events;
    }
    Note("focus", b.HasFocus());
    const uint64_t serial = b.InputSerial();
    Note("serial", serial);
    Note("skipping", b.TickSkippingAllowed());
    if (tick == 3) {
      Note("fullscreen", b.Fullscreen());
      Note("set fullscreen", b.SetFullscreen(!(aside && FAside == TAside::AnotherFullscreen)));
      if (aside) return;
    }
    if (tick == 10) {
      ReplayMark(aside && FAside == TAside::AnotherMark ? TReplayMark::GameEnd
                                                        : TReplayMark::GameStart);
      if (aside) return;
    }
    if (tick == 80) ReplayMark(TReplayMark::GameEnd);
    FForm.Row(tick / FForm.Width % FForm.Height)[tick % FForm.Width] =
        uint32_t(now * 31 + uint64_t(cursor.X) * 7 + left + events * 3) & 0xFFFFFF;
    FForm.MarkDirty({tick % FForm.Width, 0, 1, FForm.Height});
    b.Present(FForm, FForm.Dirty);
    FForm.Clean();
    if (tick % 25 == 0) b.PlayWave(kWave, sizeof kWave);
    // Every kind of wait a game makes.
    if (tick % 3 == 0) b.WaitEvent(now + 24);
    if (tick % 3 == 1) b.WaitInput(now + 24, serial);
    if (tick % 3 == 2) b.Sleep(24);
  }

 private:
  TAside FAside;
  int FAt;
  TSurface FForm{32, 16};
  void Note(const char* what, uint64_t v) {
    Answers.push_back(std::string(what) + " " + std::to_string(v));
  }
};

// The tiny program's run, recorded with the player's input on the headless backend.
struct TRecorded {
  std::string Stream;
  std::vector<std::string> Answers;
  std::vector<uint64_t> Clocks;
  std::vector<int> DigestTicks;
  uint64_t EndClock = 0;  // the clock as the run ended
  std::vector<uint32_t> Screen;
  uint64_t Presents = 0;
  size_t Sounds = 0;
};

TRecorded Record() {
  auto owned = std::make_unique<THeadlessBackend>(kStart, 77);
  THeadlessBackend* in = owned.get();
  in->At(kStart + 30, [in] { in->PressKey(VK_LEFT); });
  in->At(kStart + 100, [in] { in->SetCursorWindow(5, 6); });
  in->At(kStart + 150, [in] { in->MouseDown(); });
  in->At(kStart + 170, [in] { in->MouseUp(mbRight); });
  in->At(kStart + 200, [in] { in->ReleaseKey(VK_LEFT); });
  in->At(kStart + 250, [in] { in->Type("Zo\xc3\xab"); });
  in->At(kStart + 300, [in] { in->SetCursorScreen(-40, 7); });
  in->At(kStart + 400, [in] { in->SetFocus(false); });
  in->At(kStart + 500, [in] { in->SetFocus(true); });
  in->At(kStart + 600, [in] { in->MoveFromOutside(30, 40); });
  in->At(kStart + 700, [in] { in->TurnWheel(2); });
  TRecorded r;
  DigestTicks.clear();
  TTinyProgram p;
  {
    TRecordingBackend recorder(std::move(owned), TReplayHeader{});
    p.Run(recorder, kTicks - 1);
    r.EndClock = in->Now();
    r.Stream = DecodeReplay(recorder.CompleteCopy(), "tiny.wuzrec").Stream;
    r.Screen = std::vector<uint32_t>(in->Screen().Pixels.begin(), in->Screen().Pixels.end());
    r.Presents = in->Presents;
    r.Sounds = in->SoundRequests.size();
  }
  r.Answers = p.Answers;
  r.Clocks = p.Clocks;
  r.DigestTicks = DigestTicks;
  return r;
}

class ReplayBackend : public testing::Test {
 protected:
  void SetUp() override { SetReplayStateDigest(Digest); }
  void TearDown() override { SetReplayStateDigest(nullptr); }
};

TEST_F(ReplayBackend, AnswersTheRecordedQuestionsInTheirOrderAndShowsWhatTheProgramShows) {
  const TRecorded rec = Record();
  ASSERT_EQ(rec.DigestTicks.size(), 2u);
  // The recording holds what the player did: a key, the mouse, typing, the window moved.
  for (const char* seen : {"left 1", "event 1 5 6 ", "event 3 0 0 Zo\xc3\xab", "focus 0"})
    EXPECT_NE(std::find(rec.Answers.begin(), rec.Answers.end(), seen), rec.Answers.end()) << seen;

  // The output has its own clock, seed, cursor and keys; none of them reaches the program.
  auto owned = std::make_shared<THeadlessBackend>(0, 5);
  THeadlessBackend* out = owned.get();
  out->SetCursorScreen(999, 999);
  out->PressKey(VK_RIGHT);
  DigestTicks.clear();
  TReplayBackend replay(rec.Stream, kStart, owned, TReplayPace{});
  TTinyProgram p;
  p.Run(replay, kTicks - 1);
  EXPECT_EQ(p.Answers, rec.Answers);
  EXPECT_EQ(replay.Outcome(), TReplayBackend::Playing);
  EXPECT_TRUE(replay.AtEnd());
  EXPECT_EQ(replay.ChecksumsMatched(), 2u);
  EXPECT_EQ(replay.Clock(), rec.EndClock);
  EXPECT_EQ(DigestTicks, rec.DigestTicks);

  // What the program showed and played went to the output; its clock never moved.
  EXPECT_TRUE(out->WindowOpen());
  EXPECT_EQ(out->WindowW(), 32);
  EXPECT_EQ(std::vector<uint32_t>(out->Screen().Pixels.begin(), out->Screen().Pixels.end()),
            rec.Screen);
  EXPECT_EQ(out->Presents, rec.Presents);
  EXPECT_EQ(out->SoundRequests.size(), rec.Sounds);
  EXPECT_EQ(out->Now(), 0u);
}

// Each way a replay stops playing: the program is asked to close, once; the clock stands
// until the program waits, then runs on to its deadlines by itself, a second at a time at
// the most; ten minutes after the replay stopped, every wait says the close was ignored.
TEST_F(ReplayBackend, WhereTheProgramGoesAnotherWayOrTheStreamEndsItIsAskedToClose) {
  const TRecorded rec = Record();
  ASSERT_EQ(rec.DigestTicks.size(), 2u);
  const struct {
    const char* what;
    TAside aside;
    int at;  // the tick; for AnotherState, which of the recorded digests
    TReplayBackend::TOutcome outcome;
    uint64_t matched;
    bool firstFailed;
  } cases[] = {
      {"the stream's end", TAside::PastTheEnd, kTicks, TReplayBackend::Ended, 2, false},
      {"another question", TAside::AnotherQuestion, 5, TReplayBackend::Differs, 0, false},
      {"another key", TAside::AnotherKey, 60, TReplayBackend::Differs, 1, false},
      {"another mark", TAside::AnotherMark, 10, TReplayBackend::Differs, 0, false},
      {"fullscreen left, not entered", TAside::AnotherFullscreen, 3, TReplayBackend::Differs, 0,
       false},
      // A first digest that differs: a recording of another program, not a game that went
      // another way.
      {"another state at the first digest", TAside::AnotherState, 0, TReplayBackend::Differs, 0,
       true},
      {"another state at the second digest", TAside::AnotherState, 1, TReplayBackend::Differs, 1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int tick = c.aside == TAside::AnotherState ? rec.DigestTicks[size_t(c.at)] : c.at;
    auto owned = std::make_shared<THeadlessBackend>(0, 5);
    THeadlessBackend* out = owned.get();
    TReplayBackend replay(rec.Stream, kStart, owned, TReplayPace{});
    int ignored = 0;
    replay.OnCloseIgnored = [&ignored] { ++ignored; };
    TTinyProgram p(c.aside, tick);
    p.Run(replay, tick);
    // Answered as recorded up to the tick where it went another way.
    const size_t before = p.TickAnswers[size_t(tick)];
    ASSERT_GE(p.Answers.size(), before);
    EXPECT_EQ(std::vector<std::string>(p.Answers.begin(), p.Answers.begin() + long(before)),
              std::vector<std::string>(rec.Answers.begin(), rec.Answers.begin() + long(before)));
    EXPECT_EQ(replay.Outcome(), c.outcome);
    const uint64_t at = size_t(tick) < rec.Clocks.size() ? rec.Clocks[size_t(tick)] : rec.EndClock;
    EXPECT_EQ(replay.OutcomeClock(), at);
    EXPECT_EQ(replay.ChecksumsMatched(), c.matched);
    EXPECT_EQ(replay.FirstChecksumFailed(), c.firstFailed);

    TBackendEvent ev;
    ASSERT_TRUE(replay.PollEvent(ev));
    EXPECT_EQ(ev.Kind, TBackendEvent::CloseRequest);
    EXPECT_FALSE(replay.PollEvent(ev));
    EXPECT_EQ(replay.Now(), at);
    replay.WaitEvent(at + 24);
    EXPECT_EQ(replay.Now(), at + 24);
    replay.WaitInput(at + 5000, 0);
    EXPECT_EQ(replay.Now(), at + 1024);
    replay.Sleep(0);
    EXPECT_EQ(replay.Now(), at + 1025);
    while (replay.Clock() < at + kRunOnLimit) replay.WaitEvent(at + kRunOnLimit);
    EXPECT_EQ(replay.Clock(), at + kRunOnLimit);
    EXPECT_EQ(ignored, 0);
    replay.Sleep(0);
    EXPECT_EQ(ignored, 1);
    replay.WaitEvent(replay.Clock() + 24);
    EXPECT_EQ(ignored, 2);
    // The outcome and where it fell stand; the output waited for none of it.
    EXPECT_EQ(replay.Outcome(), c.outcome);
    EXPECT_EQ(replay.OutcomeClock(), at);
    EXPECT_EQ(out->Now(), 0u);
  }
}

// Paced, each recorded wait lasts until the output's clock has gone as far from where the
// replay began showing as the recorded clock has, divided by Speed. An output that fell
// behind (a slow machine) is not waited for, and the waits after it keep the schedule.
TEST_F(ReplayBackend, PacedItWaitsOnTheOutputsClockForTheRecordedTimeBySpeed) {
  constexpr uint64_t kWall = 50'000, kLate = 55'000;
  const uint64_t waits[] = {kStart + 100, kStart + 400, kStart + 1000, kStart + 11'000};
  TReplayStreamWriter w;
  for (uint64_t t : waits) {
    TReplayEntry e;
    e.Call = TReplayCall::Wait;
    e.Value = t;
    w.Add(e);
  }
  const std::string stream = w.Take();
  const struct {
    double speed;
    uint64_t after[4];  // the output's clock after each wait (before the third it is kLate)
  } cases[] = {
      {0, {kWall, kWall, kLate, kLate}},
      {1, {kWall, kWall + 300, kLate, kWall + 10'900}},
      {2, {kWall, kWall + 150, kLate, kWall + 5'450}},
      {0.5, {kWall, kWall + 600, kLate, kWall + 21'800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    auto owned = std::make_shared<THeadlessBackend>(kWall, 1);
    THeadlessBackend* out = owned.get();
    TReplayPace pace;
    pace.Speed = c.speed;
    TReplayBackend replay(stream, kStart, owned, pace);
    for (size_t i = 0; i < 4; ++i) {
      if (i == 2) out->AdvanceTo(kLate);
      replay.WaitEvent(waits[i]);
      EXPECT_EQ(replay.Clock(), waits[i]) << i;
      EXPECT_EQ(out->Now(), c.after[i]) << i;
    }
    EXPECT_EQ(replay.Outcome(), TReplayBackend::Playing);
    EXPECT_TRUE(replay.AtEnd());
  }
}
}  // namespace
