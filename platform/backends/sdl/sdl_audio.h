// Sound: one voice fed from SDL's audio queue.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <vector>

// One voice: a new wave cuts off the one playing. Without any audio device it is
// silent; nothing here ever fails the program.
//
// Nothing of it is on the start-up path: SDL's audio driver comes up on a helper thread
// (StartInBackground, after the first present) or at the first request, whichever is
// first. The device is open only while sounds play: it closes after a few seconds of
// silence (SDL's audio thread wakes every buffer while it is open) and opens again at
// the next request.
class TSdlAudio {
 public:
  TSdlAudio();
  ~TSdlAudio();
  TSdlAudio(const TSdlAudio&) = delete;
  TSdlAudio& operator=(const TSdlAudio&) = delete;

  void StartInBackground();
  void Play(const uint8_t* wav, size_t size);
  void Stop();
  // A device opens (SDL's dummy one at least); brings the driver up if need be.
  bool HasDevice();
  // Bytes still waiting to be played, in the format we queue in (for tests).
  uint32_t QueuedBytes() const { return FDevice != 0 ? SDL_GetQueuedAudioSize(FDevice) : 0; }
  // When the open device will have been silent long enough to close (UINT64_MAX: no
  // device open), on SDL's millisecond clock; and closing it then.
  uint64_t CloseDue();
  void CloseIfSilent();

 private:
  std::thread FStarter;
  std::atomic<bool> FStarted{false};  // the helper thread has finished
  bool FReady = false;                // a driver is up and a device opened once
  bool FFailed = false;               // not even the dummy driver: silence
  SDL_AudioDeviceID FDevice = 0;
  SDL_AudioSpec FFormat{};  // the format we queue in (SDL converts to the device's)
  uint64_t FSoundEnds = 0;  // when what was queued last has played, SDL ticks
  struct TPcm {
    bool Made = false;
    size_t Size = 0;
    uint64_t Hash = 0;  // of the source bytes: the same address may hold a new wave
    std::vector<uint8_t> Samples;
  };
  // Converted samples per source wave: the game plays the same few recordings up to
  // twenty times a second, and the resources never move.
  std::unordered_map<const uint8_t*, TPcm> FCache;
  void BringUp();  // the driver and a first device, on whichever thread
  bool Ready();    // waits for the helper thread; brings the driver up if none did
  bool Open();
  const std::vector<uint8_t>& Converted(const uint8_t* wav, size_t size);
};
