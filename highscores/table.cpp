// The top-ten table and its file "HIGHSCORE.DAT": ten records of 20 bytes, the names
// shifted by one counter that runs over the whole file, the scores little-endian.
//
// The format is kept byte for byte so that files move between installations. How the
// file is written is not: a save builds the new file beside the old one and renames it
// over it, an existing file is never replaced by the built-in table, and every error
// names the file and what went wrong before start-up or the game goes on.
#include "highscores/table.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/data_folder.h"
#include "platform/files.h"
#include "state/high_scores.h"

const char* const DefaultHighScoreNames[kHighScorePlaces + 1] = {
    "",       "Zappo",  "Mumpf",   "Quirl",   "Bommel", "Klecks",
    "Fussel", "Wibbel", "Schnuff", "Kruemel", "Trudel",
};

// Files written with one value cannot be read with another: it must never change.
const uint8_t NameShiftStart = 0x2A;

namespace {
std::string FilePath() { return DataFilePath("HIGHSCORE.DAT"); }

// One record. Bytes 11, 17 (where the editing flag lies in memory), 18 and 19 and the
// name bytes after the name mean nothing; they are written as zeros.
constexpr size_t kRecordSize = 20;
constexpr int kLengthAt = 0, kNameAt = 1, kScoreAt = 12, kModeAt = 16;
constexpr int kNameCapacity = 10;

// An existing file that could not be opened at start-up is never replaced by a table
// that did not come from it: its errno, 0 when the file was read or did not exist.
int UnreadFileCode = 0;

void BuildDefaultTable() {
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    HighScores[i].Name.Assign(DefaultHighScoreNames[i]);
    HighScores[i].Score = uint32_t(kHighScorePlaces + 1 - i) * 100;
    HighScores[i].Mode = 1;
  }
}

// The counter goes up by one before each name character, over all names in table
// order; an empty name does not move it. 8-bit arithmetic wraps on purpose.
void DecodeRecord(const uint8_t* r, uint8_t& counter, THighScoreEntry& e) {
  // The game never writes a length above 10; a damaged one takes at most the ten name
  // bytes of the record and nothing beyond them.
  const int n = r[kLengthAt] < kNameCapacity ? r[kLengthAt] : kNameCapacity;
  char name[kNameCapacity];
  for (int k = 0; k < n; ++k) {
    ++counter;
    name[k] = char(uint8_t(r[kNameAt + k] - counter));
  }
  e.Name.Assign({name, size_t(n)});
  e.Score = uint32_t(r[kScoreAt]) | uint32_t(r[kScoreAt + 1]) << 8 |
            uint32_t(r[kScoreAt + 2]) << 16 | uint32_t(r[kScoreAt + 3]) << 24;
  e.Mode = r[kModeAt];
  // Editing is left as it is: the file's byte at its place means nothing.
}

void EncodeRecord(const THighScoreEntry& e, uint8_t& counter, uint8_t* r) {
  const int n = e.Name.Length < kNameCapacity ? e.Name.Length : kNameCapacity;
  r[kLengthAt] = uint8_t(n);
  for (int k = 0; k < n; ++k) {
    ++counter;
    r[kNameAt + k] = uint8_t(uint8_t(e.Name.Chars[k]) + counter);
  }
  for (int b = 0; b < 4; ++b) r[kScoreAt + b] = uint8_t(e.Score >> (8 * b));
  r[kModeAt] = e.Mode;
}
}  // namespace

void LoadHighScores() {
  UnreadFileCode = 0;
  std::optional<TRecordReader> file;
  try {
    file.emplace(FilePath(), kRecordSize);
  } catch (const EInOutError& e) {
    BuildDefaultTable();
    // Only a missing file gets the built-in table written at once. One that exists but
    // will not open (no permission, anything else) still holds somebody's scores.
    if (e.Code == ENOENT) {
      SaveHighScores();
      return;
    }
    UnreadFileCode = e.Code;
    throw EInOutError(e.Code, std::string(e.what()) +
                                  "; the built-in table is used and the file is left as it is");
  }

  uint8_t counter = NameShiftStart;
  int read = 0;
  try {
    for (int i = 1; i <= kHighScorePlaces; ++i) {
      uint8_t record[kRecordSize];
      file->Read(record);
      DecodeRecord(record, counter, HighScores[i]);
      read = i;
    }
    file->Close();  // records after the tenth are never read
  } catch (const EInOutError& e) {
    if (read == kHighScorePlaces) throw;  // the close failed: all ten entries are in
    // The entries before the failing record hold the file's data; that one and the
    // ones after it keep what they held.
    throw EInOutError(e.Code, std::string(e.what()) + "; record " + std::to_string(read + 1) +
                                  " is incomplete or unreadable, " + std::to_string(read) +
                                  " of 10 entries were read");
  }
}

void SaveHighScores() {
  if (UnreadFileCode != 0)
    throw EInOutError(UnreadFileCode,
                      FilePath() +
                          ": the high-score table is not saved: the file could not be "
                          "read at start-up (" +
                          IoErrorText(UnreadFileCode) + ") and is left as it is");
  TRecordReplacement file(FilePath(), kRecordSize);
  uint8_t counter = NameShiftStart;
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    uint8_t record[kRecordSize] = {};
    EncodeRecord(HighScores[i], counter, record);
    file.Write(record);
  }
  file.Commit();
}
