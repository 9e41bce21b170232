// The recording backend: notes every answer of the real backend, in chunks to its files.
#include "platform/core/replay/recording_backend.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/system/messages.h"

namespace {
// Recorded time between two digests of the game state, and at most between two chunks.
constexpr uint64_t kSecond = 1000;
}  // namespace

// FStartClock is declared before FWriter, so it is already set when the lambda copies it into the
// header. This one reading is not noted as an entry.
TRecordingBackend::TRecordingBackend(std::unique_ptr<TBackend> inner, TReplayHeader header)
    : TForwardingBackend(std::move(inner)), FStartClock(Inner().Now()), FWriter([&] {
        header.StartClock = FStartClock;
        return header;
      }()) {
  // All three start at the same clock, so the first digest and the first timed chunk come due a
  // second into the recording.
  FClock = FLastChecksum = FLastFlush = FStartClock;
  SetReplaySession(this);
}

TRecordingBackend::~TRecordingBackend() { SetReplaySession(nullptr); }

void TRecordingBackend::Add(const TReplayEntry& e) {
  if (FRecording) FStream.Add(e);
}

void TRecordingBackend::Append(TLiveFile& f, std::string_view bytes) {
  if (!f.File || bytes.empty()) return;
  try {
    f.File->Append(bytes.data(), bytes.size());
  } catch (const EInOutError& e) {
    // The game goes on; this file keeps what it holds, which replays as far as it goes.
    FProblems.push_back(TrFormat("the game is no longer recorded into {1}: {2}",
                                 {FullPath(f.Path), e.what()}));
    std::fprintf(stderr, "mrwuzzel: %s\n", FProblems.back().c_str());
    // Only File is dropped; the entry stays in FLive. WritesTo therefore still answers true for
    // the path, and Finish still tries to put the complete recording there.
    f.File.reset();
  }
}

void TRecordingBackend::Flush() {
  if (!FRecording || FStream.Pending() == 0) return;
  const std::string raw = FStream.Take();
  std::string_view chunk;
  try {
    chunk = FWriter.AddChunk(raw);
  } catch (const std::exception& e) {
    // A recording too long for its format (days of play): it ends, the game goes on.
    FProblems.push_back(TrFormat("the game is no longer recorded: {1}", {e.what()}));
    std::fprintf(stderr, "mrwuzzel: %s\n", FProblems.back().c_str());
    // With this cleared, Add drops further entries and Finish returns at once, so the files keep
    // the chunks appended so far.
    FRecording = false;
    SetReplaySession(nullptr);
    return;
  }
  for (TLiveFile& f : FLive) Append(f, chunk);
  FLastFlush = FClock;
}

void TRecordingBackend::WriteTo(const std::string& path) {
  if (!FRecording || WritesTo(path)) return;
  // Pending entries must reach FWriter before its bytes are copied below. The new file is not in
  // FLive yet, so this chunk reaches it once, through those bytes.
  Flush();
  TLiveFile f{path, std::make_unique<TAppendFile>(path)};
  // Called directly rather than through the member Append, so a failure is raised to the caller
  // before the file joins FLive.
  f.File->Append(FWriter.Bytes().data(), FWriter.Bytes().size());
  FLive.push_back(std::move(f));
}

bool TRecordingBackend::WritesTo(const std::string& path) const {
  // Paths are compared as spelled: two spellings of one file count as two.
  for (const TLiveFile& f : FLive)
    if (f.Path == path) return true;
  return false;
}

std::string TRecordingBackend::CompleteCopy() {
  Flush();
  return FWriter.CompleteCopy();
}

std::vector<std::string> TRecordingBackend::Finish() {
  std::vector<std::string> problems;
  if (!FRecording) return problems;
  // Has to run while FRecording is still true, since Flush does nothing afterwards.
  Flush();
  FWriter.Finish();
  FRecording = false;
  SetReplaySession(nullptr);
  const std::string& bytes = FWriter.Bytes();
  for (TLiveFile& f : FLive) {
    // One try for each file, so a failure adds its line and the remaining files are still
    // completed. An error from Close also skips the replacement of that file.
    try {
      if (f.File) f.File->Close();
      f.File.reset();
      TRecordReplacement complete(f.Path, bytes.size());
      complete.Write(bytes.data());
      complete.Commit();
    } catch (const EInOutError& e) {
      problems.push_back(
          TrFormat("the recording in {1} is not complete: {2}", {FullPath(f.Path), e.what()}));
    }
  }
  FLive.clear();
  return problems;
}

uint64_t TRecordingBackend::NoteValue(TReplayCall c, uint64_t value) {
  TReplayEntry e;
  e.Call = c;
  e.Value = value;
  Add(e);
  return value;
}

bool TRecordingBackend::NoteFlag(TReplayCall c, bool flag, uint64_t value, bool arg) {
  TReplayEntry e;
  e.Call = c;
  e.Flag = flag;
  e.Value = value;
  e.Arg = arg;
  Add(e);
  return flag;
}

void TRecordingBackend::Mark(TReplayMark mark) { NoteValue(TReplayCall::Mark, uint8_t(mark)); }

void TRecordingBackend::Clocked(uint64_t now) {
  // Kept current even when no longer recording, because Clock and the deadline in Sleep are taken
  // from it.
  FClock = now;
  if (!FRecording) return;
  // With the last digest at 5000, a reading of 5999 takes none and 6000 takes the next. The entry
  // must directly follow the Now entry, the only place where the replay looks for it.
  if (now - FLastChecksum >= kSecond) {
    FLastChecksum = now;
    if (TStateDigest digest = ReplayStateDigest()) {
      TReplayEntry e;
      e.Call = TReplayCall::Checksum;
      e.Value = digest();
      Add(e);
    }
  }
  if (now - FLastFlush >= kSecond) Flush();
}

uint64_t TRecordingBackend::Now() {
  const uint64_t now = NoteValue(TReplayCall::Now, Inner().Now());
  Clocked(now);
  return now;
}

uint64_t TRecordingBackend::RandomSeed() {
  return NoteValue(TReplayCall::Seed, Inner().RandomSeed());
}

bool TRecordingBackend::KeyDown(int vk) {
  // The key is noted in its low eight bits, which the replay compares with the key it is asked
  // about.
  return NoteFlag(TReplayCall::Key, Inner().KeyDown(vk), uint8_t(vk));
}

TPoint TRecordingBackend::CursorPos() {
  TReplayEntry e;
  e.Call = TReplayCall::Cursor;
  e.Point = Inner().CursorPos();
  Add(e);
  return e.Point;
}

bool TRecordingBackend::PollEvent(TBackendEvent& ev) {
  TReplayEntry e;
  e.Call = TReplayCall::Poll;
  e.Flag = Inner().PollEvent(ev);
  // The event is trimmed in ev itself before it is copied, so the running program acts on exactly
  // what a replay will give it. A poll without an event is noted too, as the replay expects one
  // entry for each poll.
  if (e.Flag) {
    // What a replay can carry of a typed text is what the toolkit gets, whole characters.
    if (ev.Kind == TBackendEvent::TextInput) ev.Text.resize(ReplayTextLength(ev.Text));
    if (ev.Kind == TBackendEvent::Wheel) ev.Y = std::clamp(ev.Y, -kReplayMaxWheel, kReplayMaxWheel);
    e.Event = ev;
  }
  Add(e);
  return e.Flag;
}

void TRecordingBackend::BeforeWait(uint64_t deadline) {
  // A long sleep (a screen at rest) must not keep the last second from the files.
  if (deadline > FClock + kSecond) Flush();
}

void TRecordingBackend::AfterWait() {
  // Reads the inner clock directly so that each wait leaves one Wait entry and no Now entry. No
  // digest is taken here, as the replay does not look for one after a wait.
  FClock = NoteValue(TReplayCall::Wait, Inner().Now());
  if (FRecording && FClock - FLastFlush >= kSecond) Flush();
}

void TRecordingBackend::WaitEvent(uint64_t deadline) {
  BeforeWait(deadline);
  Inner().WaitEvent(deadline);
  AfterWait();
}

void TRecordingBackend::WaitInput(uint64_t deadline, uint64_t serial) {
  BeforeWait(deadline);
  Inner().WaitInput(deadline, serial);
  AfterWait();
}

void TRecordingBackend::Sleep(uint32_t ms) {
  BeforeWait(FClock + ms);
  Inner().Sleep(ms);
  AfterWait();
}

bool TRecordingBackend::TickSkippingAllowed() {
  return NoteFlag(TReplayCall::Skipping, Inner().TickSkippingAllowed());
}

uint64_t TRecordingBackend::InputSerial() {
  return NoteValue(TReplayCall::Serial, Inner().InputSerial());
}

bool TRecordingBackend::HasFocus() { return NoteFlag(TReplayCall::Focus, Inner().HasFocus()); }

bool TRecordingBackend::SetFullscreen(bool on) {
  // Flag holds the window's answer and Arg the requested state; a replay that asks for the other
  // state counts as diverged.
  return NoteFlag(TReplayCall::SetFullscreen, Inner().SetFullscreen(on), 0, on);
}

bool TRecordingBackend::Fullscreen() {
  return NoteFlag(TReplayCall::Fullscreen, Inner().Fullscreen());
}
