// The games' marks for recordings and replays, and the recordings kept beside the table.
#include "shell/replay_keeper.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/core/files.h"
#include "platform/core/recording_backend.h"
#include "platform/core/replay_hooks.h"
#include "state/game_state.h"
#include "state/high_scores.h"

namespace {
using TTable = std::array<THighScoreEntry, kHighScorePlaces + 1>;

struct TKeeper {
  TRecordingBackend* Recorder = nullptr;
  std::string Folder;
  bool Live = false;  // last.wuzrec is being written
  TTable Table{};     // the table as the last game found it
} Keeper;

TGameSummary Summary;

TTable TableNow() {
  TTable t;
  for (int i = 0; i <= kHighScorePlaces; ++i) t[size_t(i)] = HighScores[i];
  return t;
}

bool SameEntry(const THighScoreEntry& a, const THighScoreEntry& b) {
  return a.Name.View() == b.Name.View() && a.Score == b.Score && a.Mode == b.Mode;
}

std::string PlacePath(int place) {
  return Keeper.Folder + "/place-" + std::to_string(place) + ".wuzrec";
}

void Report(const std::exception& e) { std::fprintf(stderr, "mrwuzzel: %s\n", e.what()); }

void WriteWhole(const std::string& path, const std::string& bytes) {
  TRecordReplacement file(path, bytes.size());
  file.Write(bytes.data());
  file.Commit();
}

// A recording is a few hundred kilobytes; this is far more than any holds.
constexpr uint64_t kReplayFileLimit = 512ull << 20;
}  // namespace

void GameBegins() {
  ReplayMark(TReplayMark::GameStart);
  Summary = {};
  Summary.Played = true;
  Summary.StartClock = ReplayClock();
  Keeper.Table = TableNow();
  if (Keeper.Recorder && !Keeper.Live) {
    Keeper.Live = true;
    try {
      Keeper.Recorder->WriteTo(Keeper.Folder + "/last.wuzrec");
    } catch (const std::exception& e) {
      Report(e);
    }
  }
}

void GameEnds() {
  Summary = LastGameNow();
  Summary.Ended = true;
  ReplayMark(TReplayMark::GameEnd);
}

const TGameSummary& LastGame() { return Summary; }

TGameSummary LastGameNow() {
  TGameSummary s = Summary;
  if (s.Ended) return s;
  s.Difficulty = Game.Difficulty;
  s.Level = Game.Level;
  s.Lives = Game.Lives;
  s.Score = Game.Score;
  s.EndClock = ReplayClock();
  return s;
}

void NameEntrySaved() {
  if (!Keeper.Recorder) return;
  const TTable now = TableNow();
  // Which place of the table before each place now holds, by its entry; the one new
  // entry of this game's score and difficulty is this game's.
  std::array<int, kHighScorePlaces + 1> from{};
  std::array<bool, kHighScorePlaces + 1> used{};
  int ours = 0;
  for (int j = 1; j <= kHighScorePlaces; ++j) {
    for (int i = 1; i <= kHighScorePlaces; ++i)
      if (!used[size_t(i)] && SameEntry(Keeper.Table[size_t(i)], now[size_t(j)])) {
        from[size_t(j)] = i;
        used[size_t(i)] = true;
        break;
      }
    if (from[size_t(j)] == 0 && ours == 0 && Summary.Played &&
        now[size_t(j)].Score == Summary.Score && now[size_t(j)].Mode == Summary.Difficulty)
      ours = j;
  }
  // Read what moves before anything is overwritten.
  std::array<std::string, kHighScorePlaces + 1> moving;
  std::array<bool, kHighScorePlaces + 1> have{};
  for (int j = 1; j <= kHighScorePlaces; ++j) {
    const int i = from[size_t(j)];
    if (i == 0 || i == j) continue;
    try {
      moving[size_t(i)] = ReadWholeFile(PlacePath(i), kReplayFileLimit);
      have[size_t(i)] = true;
    } catch (const EInOutError& e) {
      if (e.Code != ENOENT) Report(e);
    }
  }
  for (int j = 1; j <= kHighScorePlaces; ++j) {
    const int i = from[size_t(j)];
    if (i == j) continue;
    try {
      if (j == ours)
        WriteWhole(PlacePath(j), Keeper.Recorder->CompleteCopy());
      else if (i != 0 && have[size_t(i)])
        WriteWhole(PlacePath(j), moving[size_t(i)]);
      else
        RemoveFile(PlacePath(j));  // an entry of another game's, or one never recorded
    } catch (const EInOutError& e) {
      Report(e);
    }
  }
  Keeper.Table = now;
}

void KeepReplaysIn(TRecordingBackend* recorder, std::string folder) {
  Keeper = {};
  Keeper.Recorder = recorder;
  Keeper.Folder = std::move(folder);
}
