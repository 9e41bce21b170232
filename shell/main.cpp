// The program: initialise the application, create the window, run the event loop.
#include <cstdio>
#include <string>

#include "platform/backends.h"
#include "state/form.h"

namespace {

// The command line: --scale N (or --scale=N), N from 1 to 4. False, with one line on
// stderr, for anything else.
bool ParseOptions(int argc, char** argv, TBackendOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    if (arg == "--scale") {
      value = i + 1 < argc ? argv[++i] : "";
    } else if (arg.rfind("--scale=", 0) == 0) {
      value = arg.substr(8);
    } else {
      std::fprintf(stderr, "mrwuzzel: unknown option: %s\n", argv[i]);
      return false;
    }
    if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
      std::fprintf(stderr, "mrwuzzel: --scale wants a whole number from 1 to 4, not \"%s\"\n",
                   value.c_str());
      return false;
    }
    options.Scale = value[0] - '0';
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TBackendOptions options;
  if (!ParseOptions(argc, argv, options)) return 2;
  std::unique_ptr<TBackend> backend;
  try {
    backend = CreateSdlBackend(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mrwuzzel: %s\n", e.what());
    return 1;
  }
  Application.Initialize(std::move(backend));
  Application.CreateForm(Form1);
  Application.Run();
  Application.Shutdown();
  return 0;
}
