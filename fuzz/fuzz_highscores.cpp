// Fuzzes the one input that comes from outside the program: "HIGHSCORE.DAT".
//
// Each input is written as the file, loaded, saved and loaded again. Whatever the bytes
// are, loading may raise an I/O error (a short file) or report entries no game writes,
// but never reads or writes out of bounds, and the table that the save wrote must come
// back exactly as it was loaded. The saved file is always 200 bytes; beside it only the
// copy of a damaged input is left, holding the input's bytes.
//
// Runs in a scratch folder of its own (on tmpfs when there is one, so the flushes of a
// save cost nothing), one per process, so parallel workers never share a file.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "highscores/table.h"
#include "platform/core/system/files.h"

namespace {

constexpr const char* kFile = "HIGHSCORE.DAT";

[[noreturn]] void Fail(const char* what, int place = 0) {
  std::fprintf(stderr, "fuzz_highscores: %s (entry %d)\n", what, place);
  std::abort();
}

void ClearTable() {
  for (int i = 1; i <= 10; ++i) HighScores[i] = THighScoreEntry{};
}

void WriteInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(kFile, "wb");
  if (!f) Fail("cannot write the input file");
  if (size && std::fwrite(data, 1, size, f) != size) Fail("cannot write the input file");
  std::fclose(f);
}

constexpr const char* kCopy = "HIGHSCORE.DAT.damaged";

// Nothing but the high-score file may stay in the folder after a save, and the copy of
// the input when it was damaged (then removed again for the next input).
void ExpectOnlyTheFile(bool damaged, const uint8_t* data, size_t size) {
  DIR* d = opendir(".");
  if (!d) Fail("cannot list the scratch folder");
  bool copied = false;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (std::strcmp(e->d_name, kCopy) == 0) {
      copied = true;
      continue;
    }
    if (std::strcmp(e->d_name, kFile) != 0) Fail("a stray file is left beside the table");
  }
  closedir(d);
  if (copied != damaged)
    Fail(damaged ? "a damaged input was not copied" : "a sound input was copied");
  if (!copied) return;
  FILE* f = std::fopen(kCopy, "rb");
  if (!f) Fail("cannot read the copy");
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  if (bytes != std::string(reinterpret_cast<const char*>(data), size))
    Fail("the copy is not the input");
  unlink(kCopy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = std::string(base) + "/mrwuzzel-fuzz-XXXXXX";
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) Fail("cannot make a scratch folder");
  // The folder is removed at exit; a crash leaves it for a look.
  static std::string keep = folder;
  std::atexit([] {
    unlink((keep + "/" + kFile).c_str());
    unlink((keep + "/" + kCopy).c_str());
    rmdir(keep.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInput(data, size);

  ClearTable();
  bool damaged = false;
  try {
    LoadHighScores();
  } catch (const EInOutError& e) {
    // Only a file too short for ten records may fail to load here, or one that holds
    // entries no game writes.
    if ((e.Code != kReadPastEnd || size >= 200) && e.Code != EINVAL) Fail(e.what());
    damaged = true;
  }
  THighScoreEntry loaded[11];
  for (int i = 1; i <= 10; ++i) {
    loaded[i] = HighScores[i];
    if (loaded[i].Name.Length > 10) Fail("a name longer than 10 characters", i);
  }

  try {
    SaveHighScores();
  } catch (const std::exception& e) {
    Fail(e.what());  // the scratch folder is healthy: a save must go through
  }
  struct stat st;
  if (stat(kFile, &st) != 0 || st.st_size != 200) Fail("the saved file is not 200 bytes");
  ExpectOnlyTheFile(damaged, data, size);

  ClearTable();
  try {
    LoadHighScores();
  } catch (const EInOutError& e) {
    if (e.Code != EINVAL) Fail(e.what());  // entries no game writes stay as they were
  }
  unlink(kCopy);
  for (int i = 1; i <= 10; ++i) {
    const THighScoreEntry& a = loaded[i];
    const THighScoreEntry& b = HighScores[i];
    if (a.Name.View() != b.Name.View()) Fail("a name changed on the way through the file", i);
    if (a.Score != b.Score) Fail("a score changed on the way through the file", i);
    if (a.Mode != b.Mode) Fail("a mode changed on the way through the file", i);
    if (b.Editing) Fail("loading marked an entry as being edited", i);
  }
  return 0;
}
