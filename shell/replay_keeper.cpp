// The games' marks for recordings and replays, and the recordings kept beside the table.
#include "shell/replay_keeper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_hooks.h"
#include "state/game_state.h"
#include "state/high_scores.h"

namespace {
using TTable = std::array<THighScoreEntry, kHighScorePlaces + 1>;

constexpr const char* kLast = "last.wuzrec";

struct TKeeper {
  TRecordingBackend* Recorder = nullptr;
  std::unique_ptr<THeldFolder> Folder;
  bool Live = false;                  // the run is recorded into its own file
  std::string LivePath;               // last-<id>.wuzrec, while it runs
  std::unique_ptr<TWriterMark> Mark;  // on that file
} Keeper;

TGameSummary Summary;

bool SameEntry(const THighScoreEntry& a, const THighScoreEntry& b) {
  return a.Name.View() == b.Name.View() && a.Score == b.Score && a.Mode == b.Mode;
}

std::string InFolder(const std::string& name) { return Keeper.Folder->Path() + "/" + name; }

std::string PlacePath(int place) { return InFolder("place-" + std::to_string(place) + ".wuzrec"); }

void Report(const std::exception& e) { std::fprintf(stderr, "mrwuzzel: %s\n", e.what()); }

void WriteWhole(const std::string& path, const std::string& bytes) {
  TRecordReplacement file(path, bytes.size());
  file.Write(bytes.data());
  file.Commit();
}

// A recording is a few hundred kilobytes; this is far more than any holds.
constexpr uint64_t kReplayFileLimit = 512ull << 20;

// The process id in a name that is prefix, digits and suffix; 0 when it is none.
uint64_t IdIn(const std::string& name, const std::string& prefix, const std::string& suffix) {
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 10 || digits[0] == '0') return 0;
  uint64_t id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + uint64_t(c - '0');
  }
  return id;
}

// What runs that ended without their end left in the folder: a run's own recording
// (last-<id>.wuzrec) whose program no longer runs becomes last.wuzrec where it is newer
// than that, and goes otherwise; a new version of a file that a killed save left
// (NAME.new-<id>-<n>) goes.
void SweepEndedRuns() {
  std::vector<TFolderEntry> files = Keeper.Folder->Files();
  std::sort(files.begin(), files.end(),
            [](const TFolderEntry& a, const TFolderEntry& b) { return a.Modified < b.Modified; });
  int64_t last = INT64_MIN;
  for (const TFolderEntry& f : files)
    if (f.Name == kLast) last = f.Modified;
  for (const TFolderEntry& f : files) {
    const std::string path = InFolder(f.Name);
    try {
      if (const uint64_t id = IdIn(f.Name, "last-", ".wuzrec")) {
        if (WriterRuns(path, id)) continue;
        if (f.Modified >= last) {
          MoveFileOver(path, InFolder(kLast));
          last = f.Modified;
        } else {
          RemoveFile(path);
        }
        continue;
      }
      const size_t at = f.Name.rfind(".new-");
      if (at == std::string::npos) continue;
      const size_t dash = f.Name.find('-', at + 5);
      if (dash == std::string::npos) continue;
      const uint64_t id = IdIn(f.Name.substr(0, dash), f.Name.substr(0, at + 5), "");
      if (id != 0 && !WriterRuns(path, id)) RemoveFile(path);
    } catch (const EInOutError& e) {
      if (e.Code != ENOENT) Report(e);  // another game swept it first
    }
  }
}

// The table the place files were last arranged to, kept beside them: a game that keeps
// no recordings (another build, --data-dir naming the same folder) may save into the
// table meanwhile and move its entries without moving their files. One line a place:
// score, difficulty and the name's bytes in hex.
constexpr const char* kArrangement = ".places";

std::string EncodeArrangement(const TTable& t) {
  std::string out;
  char hex[3];
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    out += std::to_string(t[size_t(i)].Score) + " " + std::to_string(t[size_t(i)].Mode) + " ";
    for (char c : t[size_t(i)].Name.View()) {
      std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(c)));
      out += hex;
    }
    out += "\n";
  }
  return out;
}

// False for anything but ten lines as EncodeArrangement writes them.
bool DecodeArrangement(const std::string& bytes, TTable& t) {
  size_t at = 0;
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = bytes.substr(at, end - at);
    at = end + 1;
    unsigned long score = 0;
    unsigned mode = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%lu %u %n", &score, &mode, &used) != 2 || score > UINT32_MAX ||
        mode > 255)
      return false;
    const std::string hex = line.substr(size_t(used));
    if (hex.size() % 2 != 0 || hex.size() / 2 > 10) return false;
    std::string name;
    for (size_t k = 0; k < hex.size(); k += 2) {
      unsigned byte = 0;
      if (!std::isxdigit(uint8_t(hex[k])) || !std::isxdigit(uint8_t(hex[k + 1])) ||
          std::sscanf(hex.c_str() + k, "%2x", &byte) != 1)
        return false;
      name.push_back(char(byte));
    }
    t[size_t(i)] = THighScoreEntry{};
    t[size_t(i)].Name.Assign(name);
    t[size_t(i)].Score = uint32_t(score);
    t[size_t(i)].Mode = uint8_t(mode);
  }
  return at == bytes.size();
}

// After every save of the table, under its lock: the recordings of the entries follow
// them to their new places; the entry this game added gets the recording so far, and an
// entry that left the table or that another game added has none. The files are where
// the arrangement kept beside them says, or where none is kept (the first time), at the
// places the table had before this save.
void PlacesFollowTable(const THighScoreEntry* table, const THighScoreEntry* added) {
  if (!Keeper.Recorder || !Keeper.Folder) return;
  TTable before{};
  bool known = false;
  try {
    known = DecodeArrangement(ReadWholeFile(InFolder(kArrangement), 4096), before);
  } catch (const EInOutError& e) {
    if (e.Code != ENOENT) Report(e);
  }
  if (!known)
    for (int i = 1; i <= kHighScorePlaces; ++i) before[size_t(i)] = table[i];
  TTable now;
  for (int i = 0; i <= kHighScorePlaces; ++i) now[size_t(i)] = HighScores[i];
  // Which place of the table before each place now holds, by its entry.
  std::array<int, kHighScorePlaces + 1> from{};
  std::array<bool, kHighScorePlaces + 1> used{};
  int ours = 0;
  for (int j = 1; j <= kHighScorePlaces; ++j) {
    for (int i = 1; i <= kHighScorePlaces; ++i)
      if (!used[size_t(i)] && SameEntry(before[size_t(i)], now[size_t(j)])) {
        from[size_t(j)] = i;
        used[size_t(i)] = true;
        break;
      }
    if (from[size_t(j)] == 0 && ours == 0 && added && SameEntry(*added, now[size_t(j)])) ours = j;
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
  try {
    WriteWhole(InFolder(kArrangement), EncodeArrangement(now));
  } catch (const EInOutError& e) {
    Report(e);
  }
}
}  // namespace

void GameBegins() {
  ReplayMark(TReplayMark::GameStart);
  Summary = {};
  Summary.Played = true;
  Summary.StartClock = ReplayClock();
  if (Keeper.Recorder && !Keeper.Live) {
    Keeper.Live = true;
    // Each run writes a file of its own while it runs: two games in one folder must not
    // write into one file, and a killed one must leave what it wrote.
    SweepEndedRuns();
    try {
      const std::string live = InFolder("last-" + std::to_string(ProcessId()) + ".wuzrec");
      Keeper.Mark = std::make_unique<TWriterMark>(live);
      try {
        Keeper.Recorder->WriteTo(live);
      } catch (...) {
        // Nothing of this run in it: it must not become last.wuzrec.
        Keeper.Mark.reset();
        try {
          RemoveFile(live);
        } catch (const EInOutError&) {}
        throw;
      }
      Keeper.LivePath = live;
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

void KeepReplaysIn(TRecordingBackend* recorder, const std::string& folder) {
  TableSavedHook = nullptr;
  Keeper = {};
  if (!recorder) return;
  Keeper.Folder = std::make_unique<THeldFolder>(folder);
  Keeper.Recorder = recorder;
  TableSavedHook = PlacesFollowTable;
}

std::vector<std::string> FinishRecording(TRecordingBackend& recorder) {
  // Its mark goes first: on Windows a file held open cannot be replaced by its complete
  // version. The process still runs, which says as much until the file has moved.
  Keeper.Mark.reset();
  std::vector<std::string> problems = recorder.Finish();
  if (Keeper.Recorder == &recorder && Keeper.Folder && !Keeper.LivePath.empty()) {
    try {
      MoveFileOver(Keeper.LivePath, InFolder(kLast));
    } catch (const EInOutError& e) {
      problems.push_back(e.what());
    }
  }
  KeepReplaysIn(nullptr, "");
  return problems;
}
