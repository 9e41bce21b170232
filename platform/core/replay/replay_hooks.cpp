// The one recording or replay and the game's digest, as globals: the game has one of each.
#include "platform/core/replay/replay_hooks.h"

namespace {
TStateDigest Digest = nullptr;
TReplaySession* Session = nullptr;
}  // namespace

void SetReplayStateDigest(TStateDigest digest) { Digest = digest; }
TStateDigest ReplayStateDigest() { return Digest; }

void ReplayMark(TReplayMark mark) {
  if (Session) Session->Mark(mark);
}

void SetReplaySession(TReplaySession* session) { Session = session; }

uint64_t ReplayClock() { return Session ? Session->Clock() : 0; }
