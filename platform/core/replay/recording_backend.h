// Recording at the seam: a backend that hands every call on to the real one and notes
// every answer that can change what the program does (the clock, the seed, the keys, the
// cursor, the events, the focus), so that a replay can give the same answers again.
//
// Every second of recorded time it notes a digest of the game state, and every second
// (or before a long sleep) it deflates what it noted into a chunk and appends that to
// the files it writes: a program that is killed leaves a recording that replays up to
// within a second of its end. Finish replaces each file by the complete recording.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/forwarding_backend.h"
#include "platform/core/system/files.h"
#include "platform/core/replay/replay_file.h"
#include "platform/core/replay/replay_hooks.h"
#include "platform/core/replay/replay_stream.h"

class TRecordingBackend : public TForwardingBackend, public TReplaySession {
 public:
  // header: the start conditions; its StartClock is taken from inner here.
  TRecordingBackend(std::unique_ptr<TBackend> inner, TReplayHeader header);
  ~TRecordingBackend() override;

  // Writes the recording into the file at path from now on, beginning with what is
  // recorded so far. Raises EInOutError (nothing is then written there).
  void WriteTo(const std::string& path);
  bool WritesTo(const std::string& path) const;
  // The recording so far as a complete file of its own (the recording goes on).
  std::string CompleteCopy();
  // Ends the recording and replaces every file it wrote by the complete recording, each
  // at once. Returns one line for each file that could not be completed (it then holds
  // the recording as far as it was appended). The backend goes on working unrecorded.
  std::vector<std::string> Finish();
  // A file that could not be appended to is given up, with one line on stderr; these
  // are the lines (for tests).
  const std::vector<std::string>& Problems() const { return FProblems; }

  // TReplaySession
  void Mark(TReplayMark mark) override;
  uint64_t Clock() const override { return FClock; }

  // TBackend
  uint64_t Now() override;
  uint64_t RandomSeed() override;
  bool KeyDown(int vk) override;
  TPoint CursorPos() override;
  bool PollEvent(TBackendEvent& e) override;
  void WaitEvent(uint64_t deadline) override;
  bool TickSkippingAllowed() override;
  uint64_t InputSerial() override;
  void WaitInput(uint64_t deadline, uint64_t serial) override;
  void Sleep(uint32_t ms) override;
  bool HasFocus() override;
  bool SetFullscreen(bool on) override;
  bool Fullscreen() override;
  // The calls of a replay's viewer, which the game never makes, do not go through a
  // recording to the window: they keep the seam's defaults.
  void SetCaption(const std::string& caption) override { TBackend::SetCaption(caption); }
  void ReportKeyPresses(bool on) override { TBackend::ReportKeyPresses(on); }
  bool TakeKeyPress(TWindowKey& key) override { return TBackend::TakeKeyPress(key); }

 private:
  struct TLiveFile {
    std::string Path;
    std::unique_ptr<TAppendFile> File;
  };
  uint64_t FStartClock;  // the clock when the recording began
  TReplayWriter FWriter;
  TReplayStreamWriter FStream;
  std::vector<TLiveFile> FLive;
  std::vector<std::string> FProblems;
  uint64_t FClock = 0;          // the last clock noted
  uint64_t FLastChecksum = 0;   // the clock of the last digest
  uint64_t FLastFlush = 0;      // the clock of the last chunk
  bool FRecording = true;
  void Add(const TReplayEntry& e);
  // Notes an answer that is one number, or one flag (with the argument asked about), and
  // gives it back.
  uint64_t NoteValue(TReplayCall c, uint64_t value);
  bool NoteFlag(TReplayCall c, bool flag, uint64_t value = 0, bool arg = false);
  // After a clock reading: the digest and the chunk when their second is up.
  void Clocked(uint64_t now);
  void BeforeWait(uint64_t deadline);
  void AfterWait();
  void Flush();
  void Append(TLiveFile& f, std::string_view bytes);
};
