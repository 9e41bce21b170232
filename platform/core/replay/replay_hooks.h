// What the program above the toolkit tells a recording or a replay about the game, and
// the digest of the game state it lets them take. With neither running, nothing happens.
#pragma once

#include <cstdint>

#include "platform/core/replay/replay_stream.h"

// A digest of everything the game keeps, the same on every system for the same state.
using TStateDigest = uint32_t (*)();
void SetReplayStateDigest(TStateDigest digest);
TStateDigest ReplayStateDigest();

// A recording notes the mark where it happens; a replay checks that it comes at the same
// place.
void ReplayMark(TReplayMark mark);

// The recording or the replay running, if any.
class TReplaySession {
 public:
  virtual ~TReplaySession() = default;
  virtual void Mark(TReplayMark mark) = 0;
  // The clock as the recording or the replay has it at the moment.
  virtual uint64_t Clock() const = 0;
};
// The running session's clock; 0 without one.
uint64_t ReplayClock();
void SetReplaySession(TReplaySession* session);
