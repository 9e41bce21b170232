// The .wuzrec container of a game's recording: a header that says how the game began, then
// the recorded stream in deflated chunks (docs/replay-format.md has the bytes). The writer
// builds the file in memory as the game goes on; the reader checks every byte and raises
// one clear line when the file is not a whole, sound recording.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr uint16_t kReplayFormatVersion = 1;

struct TReplayStartFile {
  std::string Name;      // e.g. "HIGHSCORE.DAT"
  bool Present = false;  // false: there was no such file
  std::string Bytes;     // its contents when present
};

// What a recording says about how it began.
struct TReplayHeader {
  std::string ProgramVersion;  // UTF-8, e.g. "1.4.0"
  std::string System;          // "linux" or "windows", for people reading it
  uint64_t StartClock = 0;     // the program's millisecond clock when the recording began
  // Start conditions as name/value pairs, in order (both UTF-8/bytes, any content).
  std::vector<std::pair<std::string, std::string>> Settings;
  std::vector<TReplayStartFile> Files;
};

// Builds a recording's bytes in memory, chunk by chunk, as a game goes on. The recorder
// appends what each call returns to the file, so the file on disk is always readable up
// to its last whole chunk.
class TReplayWriter {
 public:
  // Bytes() holds magic + header at once. Raises std::length_error for a header above the
  // reader's limit (4 MiB of fields).
  explicit TReplayWriter(const TReplayHeader& header);
  ~TReplayWriter();
  TReplayWriter(const TReplayWriter&) = delete;
  TReplayWriter& operator=(const TReplayWriter&) = delete;

  // Deflates raw into one data chunk that ends on a zlib sync flush, appends it to Bytes()
  // and returns the bytes added (for appending to a file). Empty raw: nothing, "". A raw
  // above 512 KiB becomes several chunks, so that no chunk passes the reader's limits.
  // Raises std::length_error when the recording would pass the reader's limit of 512 MiB
  // of stream in all (nothing is added then), std::logic_error after Finish. The view
  // stays valid until the next call on the writer.
  std::string_view AddChunk(std::string_view raw);
  // Appends the end chunk that marks the recording complete; returns the bytes added.
  // After it no chunk may be added (std::logic_error), nor another end.
  std::string_view Finish();
  // The whole file as far as written: what a complete file holds once Finish ran.
  const std::string& Bytes() const;
  // The same bytes as a complete file right now, without finishing this writer: Bytes() plus
  // an end chunk (a copy of the recording so far that is complete in itself).
  std::string CompleteCopy() const;

 private:
  struct TDeflater;
  std::unique_ptr<TDeflater> Deflater;
  std::string Out;
  uint64_t RawTotal = 0;
  bool Finished = false;
};

enum class TReplayFault { NotRecording, Truncated, UnknownVersion, NewerVersion, Damaged, BadSize };

// One line naming the file and what is wrong, in the player's language.
class EReplayFile : public std::runtime_error {
 public:
  EReplayFile(TReplayFault fault, const std::string& message);
  TReplayFault Fault;
};

struct TReplayContents {
  TReplayHeader Header;
  std::string Stream;     // the raw bytes of every data chunk, in order
  bool Complete = false;  // the end chunk was there; false: the recording stops where the
                          // program stopped writing (killed, crashed): it replays up to there
  // A file that ends inside a chunk (a partial download, a full disk, a kill in the middle
  // of a write): the bytes of the file up to its last whole chunk, which is what Stream
  // holds. 0 where the file ends on a chunk's end.
  size_t CutAfter = 0;
};

// Reads a whole file's bytes; path only names the file in messages (as its full path).
// Raises EReplayFile. A file cut off inside a chunk reads as far as its whole chunks go
// (CutAfter); one cut inside its header has nothing to play and is Truncated.
TReplayContents DecodeReplay(std::string_view bytes, const std::string& path);
