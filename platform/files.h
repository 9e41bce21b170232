// Record files: files of fixed-size records read one record at a time, and whole files
// written so that they replace the old one only once complete.
//
// This is the only place of the program that talks to the system's file calls. Every
// failure raises EInOutError with the system's error code (errno), or 100 for a read
// past the end of the file, and a message that names the file and the system's text.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// The code of a read that finds the end of the file before the record is complete.
constexpr int kReadPastEnd = 100;

class EInOutError : public std::runtime_error {
 public:
  EInOutError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;  // errno, or kReadPastEnd
};

// The system's text for an I/O error code ("No such file or directory", ...).
std::string IoErrorText(int code);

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

 private:
  std::string FPath;
  size_t FRecordSize;
  int FFd = -1;
};

// A new version of a file, written record by record into a fresh file in the same
// folder. Commit flushes it to the disk, renames it over the target and flushes the
// folder; until then, and whenever anything fails, the target stays exactly as it was
// and the fresh file is removed again.
class TRecordReplacement {
 public:
  // Raises EInOutError when an existing target cannot be written (it is then left
  // alone, as a write-protected file should be) or the fresh file cannot be created.
  TRecordReplacement(std::string path, size_t recordSize);
  ~TRecordReplacement();
  TRecordReplacement(const TRecordReplacement&) = delete;
  TRecordReplacement& operator=(const TRecordReplacement&) = delete;

  void Write(const void* record);
  void Commit();

 private:
  std::string FPath, FTempPath;
  size_t FRecordSize;
  int FFd = -1;
  bool FCommitted = false;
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
