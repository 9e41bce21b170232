// The program: read the command line, choose the data folder, initialise the
// application, create the window, run the event loop; or play a recording in it.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/core/system/data_folder.h"
#include "platform/core/system/process.h"
#include "platform/core/seam/window_backend.h"
#include "shell/options.h"
#include "shell/recordings.h"
#include "state/form.h"

namespace {
int PlayReplay(const TCommandLine& cl) {
  std::unique_ptr<TReplaySetup> setup;
  try {
    setup = std::make_unique<TReplaySetup>(cl.ReplayFile);
  } catch (const EReplayFile& e) {
    std::fputs(ProblemLine(e.what()).c_str(), stderr);
    return 2;
  }
  if (const std::string note = setup->VersionNote(); !note.empty())
    std::fputs(ProblemLine(note).c_str(), stderr);
  // Said before it plays, so that a viewer knows why it stops early.
  if (const std::string note = setup->EndNote(); !note.empty())
    std::fputs(ProblemLine(note).c_str(), stderr);
  TReplayPace pace;
  pace.Speed = cl.Speed;
  pace.Viewer = true;
  pace.DrawCursor = true;
  // A recording holds the run from its start: the games before the one shown (the last,
  // unless --game says) and the menu before it go by unseen.
  if (const std::string problem = setup->ChooseGame(cl.Game, pace); !problem.empty()) {
    std::fputs(ProblemLine(problem).c_str(), stderr);
    return 2;
  }
  std::unique_ptr<TReplayRunner> runner;
  try {
    runner = std::make_unique<TReplayRunner>(*setup, CreateWindowBackend(cl.Backend), pace);
  } catch (const std::bad_alloc&) {
    throw;  // reported in the player's words by ReportEscapedException below
  } catch (const std::exception& e) {
    std::fputs(ProblemLine(e.what()).c_str(), stderr);
    return 1;
  }
  try {
    runner->Run();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    std::fputs(ProblemLine(e.what()).c_str(), stderr);
    return 1;
  }
  const std::string line = runner->SummaryLine(), problem = runner->Problem();
  const int code = runner->ExitCode();
  runner.reset();
  if (!problem.empty())
    std::fputs(ProblemLine(problem).c_str(), stderr);
  else
    std::printf("%s\n", line.c_str());
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  IgnoreBrokenPipes();
  EndOnHangUp();
  const TCommandLine cl = ParseCommandLine(argc, argv);
  switch (cl.Action) {
    case TCommandLine::Help: std::fputs(UsageText().c_str(), stdout); return 0;
    case TCommandLine::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case TCommandLine::Error: std::fputs(ErrorText(cl.Problem).c_str(), stderr); return 2;
    case TCommandLine::Play: break;
  }
  if (!PrepareDescriptorLimit()) return 1;
  try {
    if (!cl.ReplayFile.empty()) return PlayReplay(cl);
    std::unique_ptr<TBackend> backend;
    TRecordingBackend* recorder = nullptr;
    try {
      if (cl.DataFolder == TCommandLine::GivenFolder) SetDataFolder(cl.DataDir);
      if (cl.DataFolder == TCommandLine::UserFolder) {
        // Without a home folder the game still starts (from the menu nobody would see
        // a line on stderr); its start-up says why no scores are kept.
        try {
          SetDataFolder(UserDataFolder());
        } catch (const std::runtime_error& e) {
          SetDataFolderUnusable(e.what());
        }
      }
      backend = CreateWindowBackend(cl.Backend);
      // The menu entry (--xdg-data) keeps the last game and the top ten's games.
      const bool keep = cl.DataFolder == TCommandLine::UserFolder;
      if (!cl.RecordFile.empty() || keep) {
        auto r = StartRecording(std::move(backend), cl.RecordFile, keep);
        recorder = r.get();
        backend = std::move(r);
      }
    } catch (const std::bad_alloc&) {
      throw;  // reported in the player's words by ReportEscapedException below
    } catch (const std::exception& e) {
      std::fputs(ProblemLine(e.what()).c_str(), stderr);
      return 1;
    }
    Application.Initialize(std::move(backend));
    Application.CreateForm(Form1);
    Application.Run();
    if (recorder) EndRecording(*recorder);
    Application.Shutdown();
    return 0;
  } catch (...) {
    return ReportEscapedException(std::current_exception());
  }
}
