// Record files: files of fixed-size records read one record at a time, and whole files
// written so that they replace the old one only once complete.
//
// This is the only place of the program that talks to the system's file calls. Every
// failure raises EInOutError with the system's error code (errno), kReadPastEnd for a
// read past the end of the file or kNotRegularFile, and a message in the player's
// language that names the file by its full path and says what went wrong in words.
//
// Only regular files are read or replaced: a named pipe, a device, a socket or a folder
// in the file's place is refused at once, without blocking. A symbolic link is followed:
// a replacement replaces the file at the end of the link and the link stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// The code of a read that finds the end of the file before the record is complete.
constexpr int kReadPastEnd = 100;
// The code of a path that names something other than a regular file (or a link to one).
constexpr int kNotRegularFile = 101;

class EInOutError : public std::runtime_error {
 public:
  EInOutError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;  // errno, or kReadPastEnd
};

// The system's text for an I/O error code ("No such file or directory", ...).
std::string IoErrorText(int code);

// The path as a full path (relative ones from the current folder), for messages: a
// desktop user does not know which folder the program was started in. Links are not
// resolved.
std::string FullPath(const std::string& path);

// The file a path leads to: the path itself, or the end of its chain of symbolic links
// (which need not exist: a dangling link leads to the file it names). Raises EInOutError
// for a chain that goes round in circles or runs too long.
std::string ResolveLinks(const std::string& path);

// An advisory lock that every saving game takes on the folder of a file before it reads
// the file again and replaces it, so that saves of several games in one folder happen
// one after the other. Held until destroyed. Where the folder cannot be locked (no
// locks on that file system, another game holding it for seconds) the save goes on
// without: a lock only orders saves, it never stops one.
class TFolderLock {
 public:
  explicit TFolderLock(const std::string& path);
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Held() const { return FLock >= 0; }

 private:
  intptr_t FLock = -1;  // a descriptor, or on Windows a handle
};

// Copies the file at path to a new file beside it named path + suffix (or path + suffix
// + "-2", "-3", ... when that name is taken: an earlier copy is never overwritten) and
// returns the new file's path. When an earlier copy holds the very same bytes, no new
// one is made and that copy's path is returned. Raises EInOutError.
std::string CopyFileAside(const std::string& path, const std::string& suffix);

// An existing file opened for reading, record by record. The constructor raises
// EInOutError when the file cannot be opened (Code ENOENT when there is none).
class TRecordReader {
 public:
  TRecordReader(std::string path, size_t recordSize);
  ~TRecordReader();
  TRecordReader(const TRecordReader&) = delete;
  TRecordReader& operator=(const TRecordReader&) = delete;

  // Fills record (recordSize bytes) with the next record; a record cut short by the end
  // of the file raises kReadPastEnd.
  void Read(void* record);
  void Close();
  // The file's size in bytes when it was opened.
  uint64_t Size() const { return FSize; }

 private:
  std::string FPath;
  size_t FRecordSize;
  uint64_t FSize = 0;
  int FFd = -1;
};

// A new version of a file, written record by record into a fresh file in the same
// folder. Commit flushes it to the disk, renames it over the target and flushes the
// folder; until then, and whenever anything fails, the target stays exactly as it was
// and the fresh file is removed again. The new file gets the owner, group and
// permission bits of the one it replaces, where the system allows. A target reached
// through a symbolic link is replaced at the link's end, beside the file it names.
class TRecordReplacement {
 public:
  // Raises EInOutError when an existing target cannot be written (it is then left
  // alone, as a write-protected file should be), is not a regular file, or the fresh
  // file cannot be created.
  TRecordReplacement(std::string path, size_t recordSize);
  ~TRecordReplacement();
  TRecordReplacement(const TRecordReplacement&) = delete;
  TRecordReplacement& operator=(const TRecordReplacement&) = delete;

  void Write(const void* record);
  void Commit();

 private:
  std::string FPath, FTarget, FTempPath;  // as given; the file replaced (links resolved)
  size_t FRecordSize;
  int FFd = -1;
  bool FCommitted = false;
  bool FTargetExists = false;
  void Discard();
};

// Test hook: makes the Nth call of one file operation from now fail with a chosen
// system error code, as a disk that fills up or a file that will not open would. A
// failing write puts half of its bytes on the disk first. Nth 0: no fault; a fault that
// has fired clears itself.
enum class TFileOp { Open, Create, Read, Write, Sync, Rename, Close };
struct TFileFault {
  TFileOp Op = TFileOp::Open;
  int Nth = 0;
  int Code = 0;
};
extern TFileFault FileFault;
