// Recordings and replays around the toolkit: the start conditions, the recorder, the
// replay's folder of its own and the line that sums a replay up.
#include "shell/recordings.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/core/system/cp1252.h"
#include "platform/core/system/data_folder.h"
#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"
#include "platform/core/system/temp_folder.h"
#include "platform/core/toolkit/toolkit.h"
#include "presentation/menu_panel.h"
#include "shell/program_reset.h"
#include "shell/replay_keeper.h"
#include "state/form.h"
#include "state/game_state.h"
#include "state/difficulty.h"
#include "state/state_digest.h"

#ifndef MRWUZZEL_VERSION
#error "MRWUZZEL_VERSION and MRWUZZEL_SYSTEM come from the build"
#endif

namespace {
// Used both to find the player's file and to name its copy in a recording; Apply compares against
// it to recreate an unreadable file.
constexpr const char* kHighScoreFile = "HIGHSCORE.DAT";
// The game reads ten records of the high-score file; a start file larger than this is
// none the game could have written.
constexpr uint64_t kStartFileLimit = 64 * 1024;
// A recording of hours of play is a few megabytes.
constexpr uint64_t kRecordingLimit = 512ull << 20;

// Setting names and values in a recording's header.
constexpr const char* kTickSkipping = "tick-skipping";
constexpr const char* kDataFolder = "data-folder";  // "usable" or the reason it was not
constexpr const char* kHighScoreState = "highscore-file";  // "unreadable" where it was
constexpr const char* kUsable = "usable";
constexpr const char* kUnreadable = "unreadable";

// Gives the first value stored under the name, or an empty text when there is none. Callers
// therefore have to treat empty as "not recorded".
std::string Setting(const TReplayHeader& h, const std::string& name) {
  for (const auto& [n, v] : h.Settings)
    if (n == name) return v;
  return "";
}

// Cuts to tenths and does not round: 61270 ms gives 61, then 270 / 100 = 2, so "61.2".
std::string Seconds(uint64_t ms) {
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
}

// Milliseconds from earlier to later, 0 where a recording's clock went back (the format
// allows it; no program's clock does): a time shown is never a wrapped-around number.
uint64_t Since(uint64_t later, uint64_t earlier) { return later > earlier ? later - earlier : 0; }

// The longest recorded text a message shows (a data-folder reason holds a path).
constexpr size_t kShownNoteLimit = 1000;

// The size goes to the constructor and Write gets only the pointer, so both must come from the
// same bytes. An empty text skips the write but is still committed.
void WriteWhole(const std::string& path, const std::string& bytes) {
  TRecordReplacement file(path, bytes.size());
  if (!bytes.empty()) file.Write(bytes.data());
  file.Commit();
}
}  // namespace

// Reads the high-score file as it is at this moment, so the data folder must be chosen before the
// call and no game may have changed the table yet.
TReplayHeader StartConditions() {
  TReplayHeader h;
  h.ProgramVersion = MRWUZZEL_VERSION;
  h.System = MRWUZZEL_SYSTEM;
  h.Settings.emplace_back(kTickSkipping, TickSkippingWanted() ? "on" : "off");
  // What a game starts with; the replayed program sets them the same way itself, they are
  // here for whoever reads the file.
  h.Settings.emplace_back("difficulty", std::to_string(kStartDifficulty));
  h.Settings.emplace_back("sound", "on");
  TReplayStartFile table;
  table.Name = kHighScoreFile;
  // The two try blocks keep two failures apart: the outer one catches a data folder that cannot be
  // used, the inner one a file in it that cannot be read. Apply reproduces each in its own way.
  try {
    const std::string path = DataFilePath(kHighScoreFile);
    h.Settings.emplace_back(kDataFolder, kUsable);
    try {
      table.Bytes = ReadWholeFile(path, kStartFileLimit);
      table.Present = true;
    } catch (const EInOutError& e) {
      // A missing file is the ordinary first start and adds no setting; any other error is
      // recorded, so that the replay can fail to read it too.
      if (e.Code != ENOENT) h.Settings.emplace_back(kHighScoreState, kUnreadable);
    }
  } catch (const EInOutError& e) {
    h.Settings.emplace_back(kDataFolder, e.what());
  }
  // Added even when nothing was read, because Apply needs the entry to know which name to make
  // unreadable.
  h.Files.push_back(std::move(table));
  return h;
}

std::unique_ptr<TRecordingBackend> StartRecording(std::unique_ptr<TBackend> backend,
                                                  const std::string& recordFile,
                                                  bool keepReplays) {
  SetReplayStateDigest(GameStateDigest);
  auto recorder = std::make_unique<TRecordingBackend>(std::move(backend), StartConditions());
  if (!recordFile.empty()) recorder->WriteTo(recordFile);
  KeepReplaysIn(nullptr, "");
  if (keepReplays) {
    // Without a folder for them the game is played all the same; the line says why.
    try {
      KeepReplaysIn(recorder.get(), DataFilePath("replays"));
    } catch (const EInOutError& e) {
      std::fprintf(stderr, "mrwuzzel: %s\n", e.what());
    }
  }
  return recorder;
}

void EndRecording(TRecordingBackend& recorder) {
  for (const std::string& line : FinishRecording(recorder))
    std::fprintf(stderr, "mrwuzzel: %s\n", line.c_str());
}

// --- Replays ---------------------------------------------------------------------------

TReplaySetup::TReplaySetup(const std::string& path) : FPath(path) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(path, kRecordingLimit);
  } catch (const EInOutError& e) {
    throw EReplayFile(e.Code == kFileTooLarge ? TReplayFault::BadSize : TReplayFault::NotRecording,
                      e.what());
  }
  FContents = DecodeReplay(bytes, FullPath(path));
  // The program records the high-score file and nothing else, once: any other start file
  // (another name, a device's name, the same name in other letters, a second one) is no
  // recording of this program, refused before anything is written or the stream read.
  const std::vector<TReplayStartFile>& files = FContents.Header.Files;
  const char* wrong = files.size() > 1 ? TrMark("it holds more than one start file")
                      : !files.empty() && files[0].Name != kHighScoreFile
                          ? TrMark("it holds a start file other than HIGHSCORE.DAT")
                          : nullptr;
  if (wrong)
    throw EReplayFile(TReplayFault::Damaged,
                      TrFormat("{1} is damaged: {2}", {FullPath(path), Tr(wrong)}));
  try {
    FOverview = OverviewOf(FContents.Stream, FContents.Header.StartClock);
  } catch (const EReplayStream& e) {
    throw EReplayFile(TReplayFault::Damaged,
                      TrFormat("{1} is damaged: {2}", {FullPath(path), Tr(e.what())}));
  }
}

std::string TReplaySetup::VersionNote() const {
  if (FContents.Header.ProgramVersion == MRWUZZEL_VERSION) return "";
  return TrFormat(
      "{1} was recorded by version {2}; this is version {3}, which may play it otherwise",
      {FullPath(FPath), PrintableText(FContents.Header.ProgramVersion), MRWUZZEL_VERSION});
}

std::string TReplaySetup::EndNote() const {
  if (FContents.Complete) return "";
  const std::string at = Seconds(Since(FOverview.EndClock, FContents.Header.StartClock));
  if (FContents.CutAfter != 0)
    return TrFormat(
        "{1} is cut short after {2} bytes: it plays as far as its whole chunks go, to {3} s",
        {FullPath(FPath), std::to_string(FContents.CutAfter), at});
  return TrFormat("{1} ends where the program stopped writing it, at {2} s", {FullPath(FPath), at});
}

// FFolder is empty when Apply never ran or returned early for an unusable data folder; then there
// is nothing to remove.
TReplaySetup::~TReplaySetup() {
  if (!FFolder.empty()) RemoveTempFolder(FFolder);
}

std::unique_ptr<TReplayBackend> TReplaySetup::Backend(std::shared_ptr<TBackend> output,
                                                      TReplayPace pace) {
  SetReplayStateDigest(GameStateDigest);
  KeepReplaysIn(nullptr, "");
  if (!FStream) FStream = std::make_shared<const std::string>(std::move(FContents.Stream));
  auto replay = std::make_unique<TReplayBackend>(FStream, FContents.Header.StartClock,
                                                 std::move(output), std::move(pace));
  replay->OnCloseIgnored = [] { Application.Terminate(); };
  return replay;
}

std::string TReplaySetup::ChooseGame(uint32_t game, TReplayPace& pace) const {
  const std::vector<uint64_t>& starts = FOverview.GameStarts;
  if (game > starts.size())
    return starts.empty()
               ? TrFormat("{1} holds no game", {FullPath(FPath)})
               : TrFormat("{1} holds {2} games; there is no game {3}",
                          {FullPath(FPath), std::to_string(starts.size()), std::to_string(game)});
  pace.PartEnd = FOverview.EndClock;
  if (starts.empty()) {
    // The menu alone: all of it.
    pace.PartStart = FContents.Header.StartClock;
    pace.ShownGame = 0;
    pace.ShowFrom = 0;
  } else {
    const size_t i = game == 0 ? starts.size() - 1 : game - 1;
    pace.PartStart = starts[i];
    if (i + 1 < starts.size()) pace.PartEnd = starts[i + 1];
    pace.ShownGame = game == 0 || i + 1 == starts.size() ? 0 : uint32_t(i + 1);
    pace.ShowFrom = starts[i];
  }
  pace.PartEnd = std::max(pace.PartEnd, pace.PartStart);
  return "";
}

void TReplaySetup::Apply() {
  const TReplayHeader& h = FContents.Header;
  if (!FFolder.empty()) {
    RemoveTempFolder(FFolder);
    FFolder.clear();
  }
  Application.SetTickSkipping(Setting(h, kTickSkipping) != "off");
  const std::string folder = Setting(h, kDataFolder);
  if (!folder.empty() && folder != kUsable) {
    // The recorded reason is shown as the game's start-up line: a stranger's text.
    SetDataFolderUnusable(PrintableText(folder, kShownNoteLimit));
    return;
  }
  FFolder = MakeTempFolder();
  SetDataFolder(FFolder);
  for (const TReplayStartFile& f : h.Files) {
    const std::string path = DataFilePath(f.Name);
    if (f.Present)
      WriteWhole(path, f.Bytes);
    else if (f.Name == kHighScoreFile && Setting(h, kHighScoreState) == kUnreadable)
      MakePrivateFolder(path);  // a file the game could not read stands for one
  }
}

std::string GameLine(const TGameSummary& g) {
  if (!g.Played || !IsDifficulty(g.Difficulty)) return "no game";
  return Utf8FromCp1252(Difficulties[g.Difficulty].Name) + ", level " + std::to_string(g.Level) +
         ", score " + std::to_string(g.Score) + ", lives " + std::to_string(g.Lives) + ", " +
         Seconds(Since(g.EndClock, g.StartClock)) + " s";
}

std::string TReplaySetup::SummaryLine(const TReplayBackend& replay,
                                      const TGameSummary* game) const {
  TGameSummary g = game ? *game : LastGameNow();
  const bool playing = replay.Outcome() == TReplayBackend::Playing;
  const uint64_t end = playing ? replay.Clock() : replay.OutcomeClock();
  if (!g.Ended) g.EndClock = end;
  std::string line;
  if (g.Played && IsDifficulty(g.Difficulty)) {
    line = GameLine(g);
  } else {
    line = "no game, " + Seconds(Since(end, replay.StartClock())) + " s";
  }
  const uint64_t at = Since(replay.OutcomeClock(), replay.StartClock());
  switch (replay.Outcome()) {
    case TReplayBackend::Differs: return line + ", differs at " + Seconds(at) + " s";
    case TReplayBackend::Stopped: return line + ", stopped at " + Seconds(at) + " s";
    case TReplayBackend::Playing:
      if (!replay.AtEnd())
        return line + ", differs at " + Seconds(Since(end, replay.StartClock())) + " s";
      return line + ", matches";
    case TReplayBackend::Ended: return line + ", matches";
    case TReplayBackend::Rewinding: break;  // never the last run's
  }
  return line;
}

// The checksum test comes first, so that 2 wins over 1. A replay that was stopped gives 0, as a
// matching one does.
int TReplaySetup::ExitCode(const TReplayBackend& replay) const {
  if (replay.FirstChecksumFailed()) return 2;
  if (replay.Outcome() == TReplayBackend::Differs) return 1;
  if (replay.Outcome() == TReplayBackend::Playing && !replay.AtEnd()) return 1;
  return 0;
}

std::string TReplaySetup::Problem(const TReplayBackend& replay) const {
  if (!replay.FirstChecksumFailed()) return "";
  return TrFormat(
      "{1} does not replay on this program: the game goes another way from the start "
      "(recorded by version {2} on {3}, this is version {4})",
      {FullPath(FPath), PrintableText(FContents.Header.ProgramVersion),
       PrintableText(FContents.Header.System), MRWUZZEL_VERSION});
}

// --- Running a replay ------------------------------------------------------------------

TReplayRunner::TReplayRunner(TReplaySetup& setup, std::unique_ptr<TBackend> output,
                             TReplayPace pace)
    : FSetup(setup), FOutput(std::move(output)), FPace(std::move(pace)) {
  if (FPace.Viewer) {
    const THotspot& close = Hotspots[3];
    FPace.CloseButton = {close.X, close.Y, close.W, close.H};
    FPace.GameSteps = [] { return uint64_t(Game.LastGameStep); };
  }
}

TReplayRunner::~TReplayRunner() { Finish(); }

void TReplayRunner::Finish() {
  if (FUp) Application.Shutdown();
  FUp = false;
  FReplay = nullptr;
}

void TReplayRunner::Run() {
  for (bool first = true;; first = false) {
    // A run after a seek back starts from the state before start-up, as the recorded
    // program did.
    if (!first) ResetProgramState();
    std::unique_ptr<TReplayBackend> replay = FSetup.Backend(FOutput, FPace);
    FReplay = replay.get();
    FGames.clear();
    FShownDone = false;
    FReplay->OnMark = [this](TReplayMark mark) {
      if (mark == TReplayMark::GameEnd) FGames.push_back(LastGame());
      // Still the game before: the new one's summary begins after the mark.
      if (mark == TReplayMark::GameStart && FPace.ShownGame != 0 &&
          FGames.size() == FPace.ShownGame && !FShownDone) {
        FShownDone = true;
        FShown = LastGameNow();
      }
    };
    if (OnRun) OnRun(*FReplay);
    Application.Initialize(std::move(replay));
    FUp = true;
    try {
      FSetup.Apply();
    } catch (...) {
      Finish();
      throw;
    }
    Application.CreateForm(Form1);
    Application.Run();
    if (FReplay->Outcome() != TReplayBackend::Rewinding) break;
    FPace = FReplay->PaceAfterRewind();
    Application.Shutdown();
    FUp = false;
    Form1 = nullptr;
  }
  // A game still going on where the replay ended.
  TGameSummary last = LastGameNow();
  if (FReplay->Outcome() != TReplayBackend::Playing) last.EndClock = FReplay->OutcomeClock();
  if (!FShownDone && last.Played && !last.Ended) FGames.push_back(last);
}

std::string TReplayRunner::SummaryLine() const {
  return FSetup.SummaryLine(*FReplay, FShownDone ? &FShown : nullptr);
}
