// The report of an exception that escaped everything else: one line on stderr, exit code 1.
#include "platform/core/system/process.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/core/system/messages.h"

int ReportEscapedException(std::exception_ptr e) noexcept {
  try {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s\n", Tr("mrwuzzel: out of memory; the game has to stop"));
    } catch (const std::exception& x) {
      std::fprintf(stderr, "%s\n",
                   TrFormat("mrwuzzel: the game has to stop: {1}", {x.what()}).c_str());
    } catch (...) {
      std::fprintf(stderr, "%s\n", Tr("mrwuzzel: the game has to stop after an unknown error"));
    }
  } catch (...) {
    // Even the message could not be made: the plain English line, without allocating.
    std::fputs("mrwuzzel: out of memory; the game has to stop\n", stderr);
  }
  return 1;
}
