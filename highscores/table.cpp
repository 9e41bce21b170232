// The top-ten table and its file "HIGHSCORE.DAT": ten records of 20 bytes, the names
// shifted by one counter that runs over the whole file, the scores little-endian.
//
// The format is kept byte for byte so that files move between installations. How the
// file is written is not: a save builds the new file beside the old one and renames it
// over it, an existing file is never replaced by the built-in table, and every error
// names the file and what went wrong before start-up or the game goes on.
//
// Several games may share one folder or one file. A save takes the save locks and reads
// the file again, and once more just before the replacement; when another game saved in
// between, the new entry is placed into that game's table by the same top-ten rule, so
// no entry that belongs in the top ten is lost. A file that did not load, or holds
// entries no game writes, is kept beside it before the first save replaces it.
#include "highscores/table.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/core/system/data_folder.h"
#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"
#include "platform/core/toolkit/toolkit.h"
#include "state/form.h"
#include "state/game_state.h"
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
// that did not come from it: its errno (or kNotRegularFile), 0 when the file was read or
// did not exist.
int UnreadFileCode = 0;
// The file as this game last read or wrote it, to see whether another game saved since.
bool KnownExists = false;
std::string KnownBytes;
// The file as loaded failed the load or holds entries no game writes: it is copied aside
// before the first save replaces it, under the name the load announced.
bool DamagedAtLoad = false;
std::string AnnouncedCopy;
constexpr const char* kDamagedSuffix = ".damaged";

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

namespace {
// The file's records as far as they can be read.
struct TFileContent {
  bool Exists = false;
  std::string Bytes;  // the records read, whole ones only
  int Records = 0;    // 10 when the file holds a whole table
  uint64_t Size = 0;
};

// Reads up to ten records; the first failure is raised after Bytes got what was read.
void ReadFile(TFileContent& c) {
  TRecordReader file(FilePath(), kRecordSize);
  c.Exists = true;
  c.Size = file.Size();
  for (int i = 1; i <= kHighScorePlaces; ++i) {
    uint8_t record[kRecordSize];
    file.Read(record);
    c.Bytes.append(reinterpret_cast<const char*>(record), kRecordSize);
    c.Records = i;
  }
  file.Close();  // records after the tenth are never read
}

// Decodes the whole records of bytes into table (1..records).
void DecodeTable(const std::string& bytes, THighScoreEntry* table) {
  uint8_t counter = NameShiftStart;
  for (size_t i = 0; (i + 1) * kRecordSize <= bytes.size() && i < kHighScorePlaces; ++i)
    DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * kRecordSize, counter,
                 table[i + 1]);
}

// The first record (1..10) that no game writes: a name longer than ten characters or a
// difficulty outside 1..4; 0 when there is none.
int ForeignRecord(const std::string& bytes) {
  for (size_t i = 0; (i + 1) * kRecordSize <= bytes.size(); ++i) {
    const uint8_t* r = reinterpret_cast<const uint8_t*>(bytes.data()) + i * kRecordSize;
    if (r[kLengthAt] > kNameCapacity || r[kModeAt] < 1 || r[kModeAt] > 4) return int(i) + 1;
  }
  return 0;
}

std::string DamagedCopyNotice() {
  AnnouncedCopy = CopyAsideName(FilePath(), kDamagedSuffix);
  return TrFormat("a copy of the file is kept as {1} before a new score replaces it",
                  {AnnouncedCopy});
}

// Keeps the file that cannot be read back before it is replaced. The copy made is named
// when it is not the one announced, or holds only the start of a huge file.
void KeepDamagedFile(bool mayLink) {
  TCopyAside copy;
  try {
    copy = CopyFileAside(FilePath(), kDamagedSuffix, mayLink);
  } catch (const EInOutError& e) {
    throw EInOutError(e.Code, std::string(e.what()) + "; " +
                                  TrFormat("the high-score table is not saved, so that {1} "
                                           "is not lost",
                                           {FullPath(FilePath())}));
  }
  if (copy.Kept < copy.Size)
    Application.ShowError(TrFormat(
        "{1}: only the first {2} of its {3} bytes are kept, as {4}",
        {FullPath(FilePath()), std::to_string(copy.Kept), std::to_string(copy.Size), copy.Path}));
  else if (!AnnouncedCopy.empty() && copy.Path != AnnouncedCopy)
    Application.ShowError(
        TrFormat("{1}: the copy of the file is kept as {2}", {FullPath(FilePath()), copy.Path}));
  AnnouncedCopy.clear();
}

// While a save waits for another game's lock, the window paints and answers; nested
// handlers are harmless as in the long sequences (Busy).
void PumpWhileWaiting(uint32_t ms) {
  const bool busy = Game.Busy;
  Game.Busy = true;
  Application.ProcessMessagesWait(GetTickCount() + ms);
  Game.Busy = busy;
}

// The top-ten rule: entries with an equal score stay above the new one, the old tenth
// is lost, and a score not above the tenth does not enter. False when it did not.
bool PlaceEntry(THighScoreEntry* table, const THighScoreEntry& e) {
  if (e.Score <= table[kHighScorePlaces].Score) return false;
  int place = 1;
  while (table[place].Score >= e.Score) ++place;
  for (int i = kHighScorePlaces - 1; i >= place; --i) table[i + 1] = table[i];
  table[place] = e;
  return true;
}

bool SameEntry(const THighScoreEntry& a, const THighScoreEntry& b) {
  return a.Name.View() == b.Name.View() && a.Score == b.Score && a.Mode == b.Mode;
}

// Reads the file as it is now, for a save; a file that is gone or cannot be read is
// written anew, and in place of something that is not a file the replacement refuses.
// True when ten records were read.
bool ReadForSave(TFileContent& c) {
  // The test hook's faults are meant for the replacement, not for this look.
  const TFileFault pending = FileFault;
  FileFault = {};
  bool whole = false;
  try {
    ReadFile(c);
    whole = true;
  } catch (const EInOutError&) {}
  FileFault = pending;
  return whole;
}

}  // namespace

TTableSavedHook TableSavedHook = nullptr;

namespace {
// Saves the table; newPlace (1..10, 0: none) is the entry this game has just added,
// which is placed into the file's table instead when another game saved in between.
// True when the table in memory changed that way.
bool Save(int newPlace) {
  if (UnreadFileCode != 0)
    throw EInOutError(
        UnreadFileCode,
        TrFormat("{1}: the high-score table is not saved: the file could not be read at "
                 "start-up ({2}) and is left as it is",
                 {FullPath(FilePath()), IoErrorText(UnreadFileCode)}));
  const bool windowOpen = Application.MainForm() && Application.MainForm()->WindowOpen;
  TSaveLock lock(FilePath(), windowOpen ? TWaitPump(PumpWhileWaiting) : TWaitPump());
  THighScoreEntry before[kHighScorePlaces + 1];
  for (int i = 1; i <= kHighScorePlaces; ++i) before[i] = HighScores[i];
  const bool withEntry = newPlace >= 1 && newPlace <= kHighScorePlaces;
  const THighScoreEntry entry = withEntry ? HighScores[newPlace] : THighScoreEntry{};
  bool merged = false, keptAside = false;
  // Whatever the locks did, the file is read again just before it is replaced; when it
  // changed meanwhile (a game that did not wait, or a stranger's lock that kept the games
  // from taking turns), the entry is placed anew.
  for (int round = 0;; ++round) {
    TFileContent now;
    const bool whole = ReadForSave(now);
    const bool changed = now.Exists != KnownExists || now.Bytes != KnownBytes;
    if (changed && whole && withEntry) {
      THighScoreEntry table[kHighScorePlaces + 1];
      DecodeTable(now.Bytes, table);
      PlaceEntry(table, entry);
      merged = false;
      for (int i = 1; i <= kHighScorePlaces; ++i) {
        if (!SameEntry(table[i], before[i])) merged = true;
        table[i].Editing = false;
      }
      for (int i = 1; i <= kHighScorePlaces; ++i) HighScores[i] = table[i];
    }
    TRecordReplacement file(FilePath(), kRecordSize);
    // Keep what cannot be read back before it is replaced: the damaged file this game
    // loaded, or a file that turned unreadable since. A file rewritten in place cannot
    // keep a second name: it is copied.
    if (!keptAside && now.Exists && (changed ? !whole : DamagedAtLoad)) {
      KeepDamagedFile(!file.InPlace());
      keptAside = true;
    }
    std::string written;
    uint8_t counter = NameShiftStart;
    for (int i = 1; i <= kHighScorePlaces; ++i) {
      uint8_t record[kRecordSize] = {};
      EncodeRecord(HighScores[i], counter, record);
      file.Write(record);
      written.append(reinterpret_cast<const char*>(record), kRecordSize);
    }
    TFileContent again;
    ReadForSave(again);
    if (round < 4 && (again.Exists != now.Exists || again.Bytes != now.Bytes)) continue;
    file.Commit();
    KnownExists = true;
    KnownBytes = written;
    DamagedAtLoad = false;
    if (TableSavedHook) {
      THighScoreEntry onDisk[kHighScorePlaces + 1];
      if (whole)
        DecodeTable(now.Bytes, onDisk);
      else
        for (int i = 1; i <= kHighScorePlaces; ++i) onDisk[i] = now.Exists ? before[i] : THighScoreEntry{};
      TableSavedHook(onDisk, withEntry ? &entry : nullptr);
    }
    return merged;
  }
}
}  // namespace

void LoadHighScores() {
  UnreadFileCode = 0;
  KnownExists = false;
  KnownBytes.clear();
  DamagedAtLoad = false;
  AnnouncedCopy.clear();
  TFileContent content;
  try {
    ReadFile(content);
  } catch (const EInOutError& e) {
    if (!content.Exists) {
      BuildDefaultTable();
      // Only a missing file gets the built-in table written at once. One that exists but
      // will not open (no permission, not a file at all) still holds somebody's scores,
      // or is something no table may be written over.
      if (e.Code == ENOENT) {
        SaveHighScores();
        return;
      }
      UnreadFileCode = e.Code;
      throw EInOutError(e.Code, std::string(e.what()) + "; " + Tr("the built-in table is used"));
    }
    KnownExists = true;
    KnownBytes = content.Bytes;
    if (content.Records == kHighScorePlaces) throw;  // the close failed: all ten entries are in
    // The entries before the failing record hold the file's data; that one and the
    // ones after it keep what they held.
    DecodeTable(content.Bytes, HighScores);
    DamagedAtLoad = true;
    const std::string read = std::to_string(content.Records);
    std::string message =
        e.Code == kReadPastEnd
            ? TrFormat(
                  "{1}: the file holds only {2} of the 200 bytes of a high-score table; {3} "
                  "of 10 entries were read",
                  {FullPath(FilePath()), std::to_string(content.Size), read})
            : std::string(e.what()) + "; " +
                  TrFormat("record {1} is incomplete or unreadable, {2} of 10 entries were read",
                           {std::to_string(content.Records + 1), read});
    throw EInOutError(e.Code, message + "; " + DamagedCopyNotice());
  }
  KnownExists = true;
  KnownBytes = content.Bytes;
  DecodeTable(content.Bytes, HighScores);
  // Files move between installations and are loaded as they are, but one that holds
  // entries no game writes is damaged or no high-score file at all: say so, and keep it.
  if (const int foreign = ForeignRecord(content.Bytes)) {
    DamagedAtLoad = true;
    throw EInOutError(EINVAL,
                      TrFormat("{1}: the file is damaged or not a high-score table: entry {2} is "
                               "not one the game writes; the entries are shown as they are",
                               {FullPath(FilePath()), std::to_string(foreign)}) +
                          "; " + DamagedCopyNotice());
  }
}

namespace {
// A game started in a folder it may not write (a system folder, a read-only medium)
// cannot keep scores there: the message says how to keep them elsewhere.
bool SaveWithFolderHint(int newPlace) {
  try {
    return Save(newPlace);
  } catch (const EInOutError& e) {
    if (!DataFolder().empty() || (e.Code != EACCES && e.Code != EPERM && e.Code != EROFS)) throw;
    throw EInOutError(e.Code, std::string(e.what()) + "; " +
                                  Tr("--xdg-data or --data-dir DIR keeps the scores in another "
                                     "folder"));
  }
}
}  // namespace

void SaveHighScores() { SaveWithFolderHint(0); }

bool SaveHighScoresWithNewEntry(int place) { return SaveWithFolderHint(place); }
