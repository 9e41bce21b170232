// The program: read the command line, choose the data folder, initialise the
// application, create the window, run the event loop.
#include <cstdio>
#include <stdexcept>

#include "platform/core/window_backend.h"
#include "platform/core/data_folder.h"
#include "platform/core/process.h"
#include "shell/options.h"
#include "state/form.h"

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  const TCommandLine cl = ParseCommandLine(argc, argv);
  switch (cl.Action) {
    case TCommandLine::Help: std::fputs(UsageText().c_str(), stdout); return 0;
    case TCommandLine::Version: std::fputs(VersionText().c_str(), stdout); return 0;
    case TCommandLine::Error: std::fputs(ErrorText(cl.Problem).c_str(), stderr); return 2;
    case TCommandLine::Play: break;
  }
  if (!PrepareDescriptorLimit()) return 1;
  try {
    std::unique_ptr<TBackend> backend;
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
    } catch (const std::exception& e) {
      std::fputs(ProblemLine(e.what()).c_str(), stderr);
      return 1;
    }
    Application.Initialize(std::move(backend));
    Application.CreateForm(Form1);
    Application.Run();
    Application.Shutdown();
    return 0;
  } catch (...) {
    return ReportEscapedException(std::current_exception());
  }
}
