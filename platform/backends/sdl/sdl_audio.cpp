// Sound: one voice fed from SDL's audio queue.
//
// The game's recordings are 8-bit mono at 11025 Hz, so the device is opened in that
// format and SDL converts to whatever the hardware takes. Playing is "clear the queue,
// queue the new samples": the new sound starts at once and the old one stops, with no
// more than one small device buffer (512 samples, about 46 ms) of its tail.

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/backends/sdl/sdl_audio.h"
#include "platform/core/system/messages.h"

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

// Silence long enough to close the device.
constexpr uint64_t kCloseAfterMs = 3000;

// ALSA reports every step of a failed look for a sound card on stderr, a dozen lines
// on a machine without one. SDL loads the library itself; loading it first (the same
// copy, by its name) lets us hand it a handler that keeps quiet. Our own one line
// says what matters.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;  // no ALSA at all: nothing to quieten; stays loaded otherwise
  using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set = reinterpret_cast<int (*)(THandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(QuietAlsaError);
}

}  // namespace

TSdlAudio::TSdlAudio() = default;

TSdlAudio::~TSdlAudio() {
  if (FStarter.joinable()) FStarter.join();
  if (FDevice != 0) SDL_CloseAudioDevice(FDevice);
}

void TSdlAudio::StartInBackground() {
  if (FStarter.joinable() || FReady || FFailed) return;
  FStarter = std::thread([this] {
    BringUp();
    // SDL keeps per-thread data (its error text) that only its own threads free.
    SDL_TLSCleanup();
    FStarted = true;
  });
}

void TSdlAudio::BringUp() {
  QuietAlsa();
  // The caller may have brought the subsystem up already (then this only counts).
  bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // A device is opened once to learn whether one works, and closed again until a sound
  // asks for it.
  if (up && Open()) {
    SDL_CloseAudioDevice(FDevice);
    FDevice = 0;
    FReady = true;
    return;
  }
  // Common on machines without a sound card: ALSA loads but no device opens. The dummy
  // driver swallows the samples, so the rest of the program cannot tell.
  // The reason in the program's language; SDL's own words, which are English only, follow
  // as the detail where SDL gives one.
  std::string why = up ? Tr("no device opens")
                       : TrFormat("the sound system does not start: {1}", {SDL_GetError()});
  const char* asked = SDL_getenv("SDL_AUDIODRIVER");
  const bool dummyAsked = asked && std::strcmp(asked, "dummy") == 0;
  SDL_AudioQuit();
  FReady = SDL_AudioInit("dummy") == 0 && Open();
  FFailed = !FReady;
  if (FDevice != 0) {
    SDL_CloseAudioDevice(FDevice);
    FDevice = 0;
  }
  // The one line about sound (ALSA's own are kept quiet above).
  if (!dummyAsked)
    std::fprintf(
        stderr, "%s\n",
        TrFormat("mrwuzzel: no sound card can be used, sound is off ({1})", {why}).c_str());
}

bool TSdlAudio::Ready() {
  if (FStarter.joinable()) FStarter.join();
  if (!FReady && !FFailed) BringUp();
  return FReady;
}

bool TSdlAudio::HasDevice() { return Ready(); }

uint64_t TSdlAudio::CloseDue() {
  if (FStarter.joinable()) {
    if (!FStarted) return UINT64_MAX;  // still coming up; looked at again later
    FStarter.join();
  }
  return FDevice != 0 ? FSoundEnds + kCloseAfterMs : UINT64_MAX;
}

void TSdlAudio::CloseIfSilent() {
  uint64_t due = CloseDue();
  if (due == UINT64_MAX || SDL_GetTicks64() < due) return;
  if (SDL_GetQueuedAudioSize(FDevice) > 0) {
    FSoundEnds = SDL_GetTicks64();  // still playing: look again later
    return;
  }
  SDL_CloseAudioDevice(FDevice);
  FDevice = 0;
}

bool TSdlAudio::Open() {
  if (SDL_GetCurrentAudioDriver() == nullptr) return false;  // no driver came up at all
  SDL_AudioSpec want = WantedSpec(), have{};
  FDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (FDevice == 0) return false;
  FFormat = want;  // allowed changes 0: we always hand SDL this format
  SDL_PauseAudioDevice(FDevice, 0);
  FSoundEnds = SDL_GetTicks64();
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
    std::fprintf(
        stderr, "%s\n",
        TrFormat("mrwuzzel: a sound is not a playable wave file: {1}", {SDL_GetError()}).c_str());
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
    std::fprintf(stderr, "%s\n",
                 TrFormat("mrwuzzel: cannot convert a sound: {1}", {SDL_GetError()}).c_str());
  SDL_FreeWAV(buf);
  return pcm.Samples;
}

void TSdlAudio::Play(const uint8_t* wav, size_t size) {
  if (wav == nullptr || !Ready()) return;
  if (FDevice == 0 && !Open()) return;
  const std::vector<uint8_t>& samples = Converted(wav, size);
  SDL_ClearQueuedAudio(FDevice);
  if (!samples.empty()) SDL_QueueAudio(FDevice, samples.data(), Uint32(samples.size()));
  FSoundEnds = SDL_GetTicks64() + samples.size() * 1000 / uint64_t(FFormat.freq);
}

void TSdlAudio::Stop() {
  if (FStarter.joinable() && !FStarted) return;  // nothing can be playing yet
  if (FDevice != 0) SDL_ClearQueuedAudio(FDevice);
}
