// Helpers shared by the high-score tests: the file's bytes, records built by the file
// format's own rule, and the fault hook put back after every test.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "highscores/screen.h"
#include "highscores/table.h"
#include "platform/core/system/files.h"
#include "state/form.h"
#include "state/game_state.h"
#include "tests/support/program.h"

namespace highscore_test {

inline const char* const kFile = "HIGHSCORE.DAT";

inline std::string ReadBytes(const std::string& path = kFile) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& bytes, const std::string& path = kFile) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline uint8_t Byte(const std::string& file, size_t at) { return uint8_t(file.at(at)); }

inline uint32_t ScoreAt(const std::string& file, int record) {
  const size_t at = size_t(record - 1) * 20 + 12;
  return uint32_t(Byte(file, at)) | uint32_t(Byte(file, at + 1)) << 8 |
         uint32_t(Byte(file, at + 2)) << 16 | uint32_t(Byte(file, at + 3)) << 24;
}

// One table row as the file holds it, written by the format's rule: the counter starts
// at NameShiftStart and goes up by one before every name character of the whole file.
struct TRow {
  std::string Name;  // Windows-1252
  uint32_t Score;
  uint8_t Mode;
};
inline std::string EncodeFile(const std::vector<TRow>& rows) {
  std::string out;
  uint8_t counter = NameShiftStart;
  for (const TRow& r : rows) {
    std::string rec(20, '\0');
    rec[0] = char(r.Name.size());
    for (size_t k = 0; k < r.Name.size(); ++k)
      rec[1 + k] = char(uint8_t(uint8_t(r.Name[k]) + ++counter));
    for (int b = 0; b < 4; ++b) rec[size_t(12 + b)] = char(uint8_t(r.Score >> (8 * b)));
    rec[16] = char(r.Mode);
    out += rec;
  }
  return out;
}

inline std::vector<TRow> DefaultRows() {
  std::vector<TRow> rows;
  const char* names[] = {"Zappo",  "Mumpf",  "Quirl",   "Bommel",  "Klecks",
                         "Fussel", "Wibbel", "Schnuff", "Kruemel", "Trudel"};
  for (int i = 0; i < 10; ++i) rows.push_back({names[i], uint32_t(1000 - 100 * i), 1});
  return rows;
}

inline ::testing::AssertionResult TableIs(const std::vector<TRow>& rows) {
  for (size_t i = 0; i < 10; ++i) {
    const THighScoreEntry& e = HighScores[i + 1];
    const TRow want = i < rows.size() ? rows[i] : TRow{"", 0, 0};
    if (e.Name.View() != want.Name || e.Score != want.Score || e.Mode != want.Mode)
      return ::testing::AssertionFailure()
             << "entry " << i + 1 << " is \"" << e.Name.View() << "\" " << e.Score << " mode "
             << int(e.Mode) << ", expected \"" << want.Name << "\" " << want.Score << " mode "
             << int(want.Mode);
  }
  return ::testing::AssertionSuccess();
}

// The files of the current folder, to see that no half-written new version is left.
inline std::vector<std::string> FolderFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  return names;
}

// Runs body in a child process as another user, for what root would not show (a link
// or a file of somebody else, permission bits); its exit code, 77 when this process
// may not become another user.
#ifndef _WIN32
inline int AsUser(uid_t uid, gid_t gid, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(77);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

// Whether a message names part.
inline bool Mentions(const std::string& message, const std::string& part) {
  return message.find(part) != std::string::npos;
}

// Messages one a line, for a failure's report.
inline std::string Joined(const std::vector<std::string>& messages) {
  std::string out;
  for (const auto& m : messages) out += m + "\n";
  return out;
}

// A game that ends with score and the name typed, then Enter.
inline void EnterName(TProgram& p, uint16_t score, const std::string& name) {
  Game.Score = score;
  ASSERT_TRUE(CheckHighScore());
  p.Type(name);
  p.HoldKey(VK_RETURN, 30, 90);
  p.RunFor(150);
  ASSERT_FALSE(Form1->Edit1->Enabled());
}

// Every test starts and ends with no injected fault.
class HighScoreTest : public ::testing::Test {
 protected:
  void SetUp() override { FileFault = {}; }
  void TearDown() override { FileFault = {}; }
};

}  // namespace highscore_test
