// Keeping what scenario runs wrote: with MRWUZZEL_SIM_KEEP=DIR set, every run's folder
// is copied to DIR/SUITE.TEST/NN (the test's name and the number of the run within it),
// so the outputs of two builds can be compared file by file (diff -r).
#include "tests/sim/sim_keep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

void KeepRunFolder(const fs::path& dir, int exitCode) {
  const char* keep = std::getenv("MRWUZZEL_SIM_KEEP");
  if (!keep || !*keep) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name()
                                : std::string("outside-a-test");
  static std::map<std::string, int> runs;  // the tests run on one thread
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++runs[name]);
  const fs::path target = fs::path(keep) / name / number;
  fs::remove_all(target);
  fs::create_directories(target);
  for (const auto& e : fs::directory_iterator(dir))
    fs::copy_file(e.path(), target / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream code(target / "exit-code.txt");
  code << exitCode << "\n";
  if (!code) throw std::runtime_error("cannot keep " + target.string());
}
