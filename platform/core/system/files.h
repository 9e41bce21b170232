// Record files: files of fixed-size records read one record at a time, and whole files
// written so that they replace the old one only once complete; whole files read at once,
// files written by appending, and files removed.
//
// This is the only place of the program that talks to the system's file calls. Every
// failure raises EInOutError with the system's error code (errno), kReadPastEnd for a
// read past the end of the file, kFileTooLarge or kNotRegularFile, and a message in the
// player's language that names the file by its full path and says what went wrong in
// words.
//
// Only regular files are read, written or removed: a named pipe, a device, a socket or
// a folder in the file's place is refused at once, without blocking. A symbolic link in
// the file's place is followed only where the system itself would follow it: in a
// folder everyone may write that has the sticky bit (/tmp), only a link of the player's
// own or of the folder's owner; another user's link there is refused (kRefusedLink).
// Every operation finds the file once, opens its folder and then works on what it
// opened, so a link or another file put in its place meanwhile is never written
// through. A replacement replaces the file at the end of a followed link and the link
// stays; so does a file written by appending. A removal follows no link: it removes the
// link. A folder the program keeps its own files in is held open (THeldFolder): the
// operations on the files in it work in the folder that was opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The code of a read that finds the end of the file before the record is complete.
constexpr int kReadPastEnd = 100;
// The code of a path that names something other than a regular file (or a link to one).
constexpr int kNotRegularFile = 101;
// The code of a symbolic link (on Windows: a reparse point) that is not followed.
constexpr int kRefusedLink = 102;
// The code of a file larger than what may be read of it at once.
constexpr int kFileTooLarge = 103;

class EInOutError : public std::runtime_error {
 public:
  EInOutError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;  // errno, or one of the codes above
};

// The system's text for an I/O error code ("No such file or directory", ...).
std::string IoErrorText(int code);

// The path as a full path (relative ones from the current folder), for messages: a
// desktop user does not know which folder the program was started in. Links are not
// resolved.
std::string FullPath(const std::string& path);

// Makes the one folder path for the user's eyes only (mode 0700 where the system has
// modes); 0, or the system's error code (errno) when it is not made.
int MakePrivateFolder(const std::string& path);
// A folder is at path (or a link to one).
bool IsFolder(const std::string& path);
// The system separates a path's folders with c ('/'; on Windows also '\\').
bool IsPathSeparator(char c);
// The user's home folder as the password database names it; "" where there is none (or
// the system keeps no such database).
std::string PasswordDatabaseHome();

// The file a path leads to, by the rule above: the path itself, or the end of its chain
// of symbolic links that may be followed (which need not exist: a dangling link leads to
// the file it names). Raises EInOutError for a link that is refused (kRefusedLink), a
// chain that goes round in circles or runs too long.
std::string ResolveLinks(const std::string& path);

// Called while a save waits for another game: lets the window paint and answer for at
// most ms milliseconds, then returns (it may return sooner).
using TWaitPump = std::function<void(uint32_t ms)>;

// The locks every saving game takes before it reads the file again and replaces it, so
// that saves of several games happen one after the other: one that only the player's own
// games can take (it lies in a folder of the player's alone), and a write lock on the
// file itself, which only those who may write the file can take (players sharing a
// file). A read lock on the file is no game's and is not waited for. Where a lock
// cannot be had (no locks on that file system, a game that holds it for seconds) the
// save goes on without: a lock only orders saves, it never stops one; the table module
// reads the file again just before it replaces it in any case. While it waits, pump is
// called at least every 20 ms (none: it sleeps). The own lock's file is removed as it is
// let go, and those that killed games left are removed by the next save, so that they
// do not pile up. A file in a folder of MakeTempFolder's (a replay's) takes no locks:
// nobody else reaches it.
class TSaveLock {
 public:
  TSaveLock(const std::string& path, const TWaitPump& pump);
  ~TSaveLock();
  TSaveLock(const TSaveLock&) = delete;
  TSaveLock& operator=(const TSaveLock&) = delete;
  bool OwnHeld() const { return FOwn >= 0; }
  bool FileHeld() const { return FFile >= 0; }
  // How long the wait took, in milliseconds.
  uint32_t WaitedMs() const { return FWaitedMs; }

 private:
  intptr_t FOwn = -1;     // a descriptor, or on Windows a handle
  intptr_t FOwnDir = -1;  // the own lock's folder, a descriptor (none on Windows)
  std::string FOwnName;   // the own lock's file in it
  intptr_t FFile = -1;    // a descriptor (none on Windows)
  uint32_t FWaitedMs = 0;
};

// How much of a damaged file a copy aside keeps at most where the file cannot be given a
// second name: a table is 200 bytes, and a huge file must not fill the disk.
constexpr uint64_t kCopyAsideLimit = 64 * 1024;

struct TCopyAside {
  std::string Path;      // the copy's path (full)
  uint64_t Kept = 0;     // bytes of the file the copy holds
  uint64_t Size = 0;     // bytes of the file
  bool Earlier = false;  // an earlier copy of the same file; nothing new was made
};

// Keeps the file at path beside it under path + suffix (or path + suffix + "-2", "-3",
// ... when that name is taken: an earlier copy is never overwritten, and a name that is
// anything but a regular file is never opened). Where allowed (mayLink) the file gets
// the copy's name as a second name, which costs no room; otherwise at most its first
// kCopyAsideLimit bytes are copied. When an earlier copy holds the same file (the same
// bytes as far as they are compared, at most kCopyAsideLimit), no new one is made.
// Raises EInOutError.
TCopyAside CopyFileAside(const std::string& path, const std::string& suffix, bool mayLink = true);
// The name CopyFileAside would use now, without making anything (for the notice that
// announces it).
std::string CopyAsideName(const std::string& path, const std::string& suffix);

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
  // Fills buffer with up to size bytes, whatever the record size: fewer only where the
  // file ends; 0 at its end.
  size_t ReadUpTo(void* buffer, size_t size);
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
//
// Where the file may be written but no new file can be made beside it (a shared folder
// the player may not write) or may not be renamed over (another player's file in a
// sticky folder), Commit rewrites the file in place instead: the records at offset 0,
// the file cut to their length, flushed. A failure then may leave the file incomplete.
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
  // The file is rewritten in place (see above): a second name given to it would change
  // with it.
  bool InPlace() const { return FInPlace; }

 private:
  std::string FPath, FTempPath;  // as given; the fresh file's name in the folder
  size_t FRecordSize;
  int FFd = -1;       // the fresh file
  int FDir = -1;      // the folder opened (POSIX)
  int FOld = -1;      // the existing file opened for writing
  std::string FName;  // the file's name in that folder (on Windows: the path worked on)
  std::string FInPlaceBytes;
  bool FCommitted = false;
  bool FTargetExists = false;
  bool FInPlace = false;
  void Discard();
  void CommitInPlace();
  void OpenTarget(const void* place);  // where the file is, as the system's code found it
};

// The whole of a regular file, read at once. A file larger than limit bytes is refused
// before anything of it is read (kFileTooLarge), and so is one that grows past limit
// while it is read. Code ENOENT when there is none.
std::string ReadWholeFile(const std::string& path, uint64_t limit);

// A file written from its start by appending, for what must survive a program that is
// killed: every Append hands all of its bytes to the system at once, in one write where
// it can, with nothing kept back in the program, so they are in the file however the
// program ends. A failed Append cuts the file back to the Appends before it, so the file
// only ever holds whole ones; where even that fails, every later Append fails too.
class TAppendFile {
 public:
  // Creates the file at path (with the system's default permissions for a new file),
  // or empties the regular file there. Raises EInOutError.
  explicit TAppendFile(std::string path);
  // Closes the file; never raises.
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // Writes all of data at the end of the file. Raises EInOutError, also once closed.
  void Append(const void* data, size_t size);
  // Raises EInOutError when closing fails; closing a closed file does nothing.
  void Close();
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  int FFd = -1;        // a descriptor (on Windows over a handle)
  uint64_t FSize = 0;  // the bytes of the Appends that went through
  int FBroken = 0;     // the code of a failure the file could not be cut back after
};

// Removes the regular file at path; a symbolic link in its place is removed itself, never
// what it names. False when there is none; raises EInOutError for anything else (a folder
// or another thing that is not a file in its place: kNotRegularFile).
bool RemoveFile(const std::string& path);

// A regular file in a held folder, and when it last changed (nanoseconds of the system's
// clock).
struct TFolderEntry {
  std::string Name;
  int64_t Modified = 0;
};

// A folder the program keeps files of its own in (the recordings kept beside the table),
// opened once and held. A symbolic link in its place is followed by the rule above, and
// what it leads to must be a folder of the player's own: another user's folder may hold
// links of that user's, which the rule follows (they are the folder owner's). It is made,
// for the player's eyes only, when there is none. While it is held, every operation on a
// path directly in it (Path() + "/" + name) works in the folder that was opened, whatever
// is put at its path meanwhile. Raises EInOutError (kRefusedLink for a link that is not
// followed and for another user's folder).
class THeldFolder {
 public:
  explicit THeldFolder(std::string path);
  ~THeldFolder();
  THeldFolder(const THeldFolder&) = delete;
  THeldFolder& operator=(const THeldFolder&) = delete;
  const std::string& Path() const { return FPath; }
  // The regular files in it (links, folders and the rest are left out).
  std::vector<TFolderEntry> Files() const;

 private:
  std::string FPath;
  intptr_t FFd = -1;  // a descriptor, or on Windows a handle
};

// Gives the regular file at from (never a link in its place) the name to, replacing what
// is there (a link in to's place is followed by the rule above; a folder or anything else
// that is not a file is refused). Raises EInOutError; from is then left as it was.
void MoveFileOver(const std::string& from, const std::string& to);

// The mark of this process on the file at path it writes, for other processes to see:
// while the mark lives, and not a moment longer however the process ends, WriterRuns
// says so. Makes the file (empty) where there is none. It keeps nobody from reading or
// writing the file; on Windows a marked file cannot be replaced (TRecordReplacement):
// the mark goes first. Raises EInOutError.
class TWriterMark {
 public:
  explicit TWriterMark(const std::string& path);
  ~TWriterMark();
  TWriterMark(const TWriterMark&) = delete;
  TWriterMark& operator=(const TWriterMark&) = delete;

 private:
  intptr_t FHandle = -1;  // a descriptor, or on Windows a handle
};

// This process's id, as files named after it hold it.
uint64_t ProcessId();
// Whether the process pid, after which the file at path is named, may still write it:
// its mark is on the file, or none is and that process runs. Ids are reused: another
// program that has the id keeps the file alive for a while, the safe side; so does a
// file that cannot be looked at.
bool WriterRuns(const std::string& path, uint64_t pid);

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
