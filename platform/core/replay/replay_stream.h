// The inputs a run of the program took from its backend, one entry per answer, in the
// order it asked: what a recording keeps and a replay gives back. The program asks the
// same questions in the same order whenever it gets the same answers, so answering them
// from the stream plays the run again exactly.
//
// Entries are a tag byte and a few bytes: clocks, cursors and input serials are kept as
// differences from the last one, so a second of play is a few hundred bytes before zlib.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/seam/seam_types.h"

// What the program asked (or, for Checksum and Mark, what the recorder noted there).
enum class TReplayCall : uint8_t {
  Now = 1,        // Value: the clock
  Seed,           // Value: the random seed
  Key,            // Value: the virtual key asked about; Flag: down
  Cursor,         // Point: the cursor on the screen
  Poll,           // Flag: an event came (Event)
  Focus,          // Flag: the window has the keyboard focus
  Fullscreen,     // Flag: the window is fullscreen
  SetFullscreen,  // Arg: on or off asked; Flag: the backend did it
  Serial,         // Value: the input serial
  Skipping,       // Flag: tick skipping allowed
  Wait,           // Value: the clock when the wait (or sleep) returned
  Checksum,       // Value: the game state's digest at that moment
  Mark,           // Value: what happened in the game (TReplayMark)
};

// What the program tells a recording about the game, where it happens.
enum class TReplayMark : uint8_t { GameStart = 1, GameEnd = 2 };

struct TReplayEntry {
  TReplayCall Call = TReplayCall::Now;
  uint64_t Value = 0;
  bool Flag = false;
  bool Arg = false;
  TPoint Point;
  TBackendEvent Event;
};

// A malformed entry (the recording is damaged): says what is wrong, in English words the
// caller puts into its own message.
class EReplayStream : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest typed text one event carries.
constexpr size_t kReplayMaxText = 4096;
// The most notches one wheel event carries, either way.
constexpr int kReplayMaxWheel = 10'000;
// How much of a typed text one event carries: all of it up to kReplayMaxText bytes,
// otherwise the longest start within that which ends on a character's boundary (a text
// cut inside a UTF-8 sequence would reach the game as a broken character).
size_t ReplayTextLength(std::string_view text);

class TReplayStreamWriter {
 public:
  void Add(const TReplayEntry& e);
  // The bytes written since the last Take, handed over.
  std::string Take();
  size_t Pending() const { return FBytes.size(); }

 private:
  std::string FBytes;
  uint64_t FClock = 0;
  TPoint FCursor;
  uint64_t FSerial = 0;
};

class TReplayStreamReader {
 public:
  explicit TReplayStreamReader(std::string_view stream) : FIn(stream) {}
  bool AtEnd() const { return FPos >= FIn.size(); }
  // The next entry; raises EReplayStream when it is malformed.
  TReplayEntry Next();
  // Where the next entry begins.
  size_t Offset() const { return FPos; }

 private:
  std::string_view FIn;
  size_t FPos = 0;
  uint64_t FClock = 0;
  TPoint FCursor;
  uint64_t FSerial = 0;
  uint8_t Byte();
  uint64_t Varint();
  int64_t Signed();
};
