// The program: initialise the application, create the window, run the event loop.
#include <cstdio>

#include "platform/backends.h"
#include "platform/process.h"
#include "state/form.h"

int main() {
  if (!PrepareDescriptorLimit()) return 1;
  try {
    std::unique_ptr<TBackend> backend;
    try {
      backend = CreateSdlBackend();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "mrwuzzel: %s\n", e.what());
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
