// The real windows a benchmark measures on the X server of DISPLAY. Header only: every
// bench/*.cpp is a program of its own.
#pragma once

#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <string>

#include "platform/core/seam/backend.h"

// OpenOnce<T>(open, why): the first call makes a T and hands it to open, which opens the
// windows in it (and may throw, or set why itself); later calls give the same T. Where
// there is no DISPLAY, or opening failed, it is a T{} and why says what went wrong. The
// windows stay open until the process ends: SDL is shared, and the first backend gone
// would take it along.
template <typename T, typename Open>
T OpenOnce(Open open, std::string& why) {
  static T made;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!std::getenv("DISPLAY")) {
      error = "no DISPLAY";
    } else {
      try {
        open(made, error);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
  }
  why = error;
  return error.empty() ? made : T{};
}

// Lets new windows be mapped and exposed before timing: takes in what their backends
// hand out for about 200 ms.
inline void SettleWindows(std::initializer_list<TBackend*> backends) {
  TBackendEvent e;
  for (int i = 0; i < 20; ++i) {
    for (TBackend* b : backends)
      while (b->PollEvent(e)) {}
    (*backends.begin())->Sleep(10);
  }
}
