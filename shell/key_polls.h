// The keys the tick polls, as one table: GameTick walks it to act, and the tick's quiet
// check walks it to see whether a tick would act, so the two cannot disagree on a key.
#pragma once

#include <cstdint>
#include <span>

// Where in GameTick a key is read: before the play section or after it.
enum TPollPlace : uint8_t { ppBeforePlay = 1, ppAfterPlay = 2 };

struct TKeyPoll {
  int Key;  // the virtual key, read with GetAsyncKeyState
  TPollPlace Place;
  bool (*When)();  // the key is read only while this holds
  void (*Act)();   // what the tick does when it finds the key down
};

// Every key the tick reads, in the order it reads them.
extern const std::span<const TKeyPoll> TickKeyPolls;

// Called by GameTick at each of its places: for every poll of that place, in table
// order, reads the key while its When holds and acts when the key is down.
void RunKeyPolls(std::span<const TKeyPoll> polls, TPollPlace place);
// Called by TickQuietState: true when a poll whose When holds finds its key down. Reads
// the keys in table order, both places, and stops at the first one down.
bool KeyPollWouldAct(std::span<const TKeyPoll> polls);
