// A whole round end as the window shows it: the last pill of level 1 eaten, the
// banner, its collapse, the wipe and level 2 sliding in. Every presented frame is
// written as a PNG into round_end_frames/ beside this test program in the build folder
// (never into the sources), for looking at, with a contact sheet of all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "game/round_flow.h"
#include "presentation_support.h"

using namespace presentation_test;

namespace {

std::filesystem::path FramesFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / "round_end_frames";
}

struct TShown {
  uint64_t Time;
  TSurface Screen;
};

// Every frame the window presented while it runs, polled each virtual millisecond.
class TPresentLog {
 public:
  explicit TPresentLog(TProgram& p) : FState(std::make_shared<TState>()) {
    FState->Program = &p;
    FState->Seen = p.Backend().Presents;
    Schedule(FState);
  }
  ~TPresentLog() { FState->Stopped = true; }
  void Stop() { FState->Stopped = true; }
  const std::vector<TShown>& Frames() const { return FState->Frames; }

 private:
  struct TState {
    TProgram* Program;
    uint64_t Seen;
    bool Stopped = false;
    std::vector<TShown> Frames;
  };
  std::shared_ptr<TState> FState;
  static void Schedule(const std::shared_ptr<TState>& s) {
    s->Program->Backend().At(s->Program->Now() + 1, [s] {
      if (s->Stopped) return;
      if (s->Program->Backend().Presents != s->Seen) {
        s->Seen = s->Program->Backend().Presents;
        s->Frames.push_back({s->Program->Now() - 1, s->Program->Backend().Screen()});
      }
      Schedule(s);
    });
  }
};

// All frames at a quarter of their size, twelve to a row, for a look at the whole.
TSurface ContactSheet(const std::vector<TShown>& frames) {
  const int cols = 12, w = 642 / 4, h = 460 / 4;
  const int rows = (int(frames.size()) + cols - 1) / cols;
  TSurface sheet(cols * (w + 2), rows * (h + 2));
  for (size_t i = 0; i < frames.size(); ++i) {
    const TSurface& copy = frames[i].Screen;
    // A plain sample of every fourth pixel; the AND stretch would black out thin text.
    const int ox = int(i % cols) * (w + 2), oy = int(i / cols) * (h + 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sheet.Row(oy + y)[ox + x] = copy.Pixel(4 * x + 1, 4 * y + 1);
  }
  return sheet;
}

bool BoardAreaBlack(const TSurface& s) {
  for (int y = 68; y < 452; ++y)
    for (int x = 8; x < 632; ++x)
      if (s.Pixel(x, y) != 0) return false;
  return true;
}

}  // namespace

TEST(RoundEndStrip, ClearedLevelOneToLevelTwoFrameByFrame) {
  TProgram p;
  Game.Difficulty = 2;
  NewGame();
  p.RunFor(300);  // a little play under way, the board shown in every game step
  // The last pill has gone: the next game step ends the round from inside the tick.
  Game.PillsLeft = 0;
  TPresentLog log(p);
  const uint64_t start = p.Now();
  ASSERT_TRUE(p.RunUntilTrue([] { return Game.Level == 2 && Game.Running; }, 20000));
  p.RunFor(200);
  log.Stop();
  const auto& frames = log.Frames();
  ASSERT_GT(frames.size(), 200u);

  // Banner 3030 ms, shrink 1056 ms, wipe and reveal 1274 ms each: about 6.6 s.
  const uint64_t elapsed = p.Now() - 200 - start;
  EXPECT_GE(elapsed, 3030u + 1056 + 2 * 1274);
  EXPECT_LE(elapsed, 3030u + 1056 + 2 * 1274 + 100);
  // Between the wipe and the reveal the board area is black; at the end the window
  // shows level 2's board exactly as the back buffer holds it.
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                          [](const TShown& f) { return BoardAreaBlack(f.Screen); }));
  EXPECT_TRUE(SameRegion(frames.back().Screen, 8, 68, p.BackBuffer(), 5, 65, 623, 384));

  const std::filesystem::path folder = FramesFolder();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  for (size_t i = 0; i < frames.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%03zu_t%05llu.png", i,
                  static_cast<unsigned long long>(frames[i].Time - start));
    TProgram::SavePng(frames[i].Screen, (folder / name).string());
  }
  TProgram::SavePng(ContactSheet(frames), (folder / "contact_sheet.png").string());
}
