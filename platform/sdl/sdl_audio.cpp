// Sound: one voice fed from SDL's audio queue.
//
// The game's recordings are 8-bit mono at 11025 Hz, so the device is opened in that
// format and SDL converts to whatever the hardware takes. Playing is "clear the queue,
// queue the new samples": the new sound starts at once and the old one stops, with no
// more than one small device buffer (512 samples, about 46 ms) of its tail.

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_backend.h"

namespace {

uint64_t Fnv1a(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

SDL_AudioSpec WantedSpec() {
  SDL_AudioSpec want{};
  want.freq = 11025;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queue mode
  return want;
}

}  // namespace

TSdlAudio::TSdlAudio() {
  if (Open()) return;
  // Common on machines without a sound card: ALSA loads but no device opens. The dummy
  // driver swallows the samples, so the rest of the program cannot tell.
  std::string why = SDL_GetError();
  SDL_AudioQuit();
  if (SDL_AudioInit("dummy") == 0 && Open()) return;
  std::fprintf(stderr, "mrwuzzel: no audio device, playing silently (%s)\n", why.c_str());
}

TSdlAudio::~TSdlAudio() {
  if (FDevice != 0) SDL_CloseAudioDevice(FDevice);
}

bool TSdlAudio::Open() {
  if (SDL_GetCurrentAudioDriver() == nullptr) return false;  // no driver came up at all
  SDL_AudioSpec want = WantedSpec(), have{};
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (FDevice == 0) return false;
  FFormat = want;  // allowed changes 0: we always hand SDL this format
  SDL_PauseAudioDevice(FDevice, 0);
  return true;
}

const std::vector<uint8_t>& TSdlAudio::Converted(const uint8_t* wav, size_t size) {
  uint64_t hash = Fnv1a(wav, size);
  TPcm& pcm = FCache[wav];
  // A wave that does not convert stays cached as silence: it is reported once, not on
  // every request.
  if (pcm.Made && pcm.Size == size && pcm.Hash == hash) return pcm.Samples;
  pcm.Made = true;
  pcm.Size = size;
  pcm.Hash = hash;
  pcm.Samples.clear();

  SDL_AudioSpec src{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (size > 0x7FFFFFFF ||
      !SDL_LoadWAV_RW(SDL_RWFromConstMem(wav, int(size)), 1, &src, &buf, &len)) {
    std::fprintf(stderr, "mrwuzzel: a sound is not a playable wave file: %s\n", SDL_GetError());
    return pcm.Samples;
  }
  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, src.format, src.channels, src.freq, FFormat.format,
                                FFormat.channels, FFormat.freq);
  if (built == 0) {
    pcm.Samples.assign(buf, buf + len);
  } else if (built > 0) {
    std::vector<uint8_t> work(size_t(len) * size_t(cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = int(len);
    if (SDL_ConvertAudio(&cvt) == 0) {
      work.resize(size_t(cvt.len_cvt));
      pcm.Samples = std::move(work);
    }
  }
  if (pcm.Samples.empty())
    std::fprintf(stderr, "mrwuzzel: cannot convert a sound: %s\n", SDL_GetError());
  SDL_FreeWAV(buf);
  return pcm.Samples;
}

void TSdlAudio::Play(const uint8_t* wav, size_t size) {
  if (FDevice == 0 || wav == nullptr) return;
  const std::vector<uint8_t>& samples = Converted(wav, size);
  SDL_ClearQueuedAudio(FDevice);
  if (!samples.empty()) SDL_QueueAudio(FDevice, samples.data(), Uint32(samples.size()));
}

void TSdlAudio::Stop() {
  if (FDevice != 0) SDL_ClearQueuedAudio(FDevice);
}
