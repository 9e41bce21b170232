// A backend that hands every call of the seam on to another one, unchanged: the base of
// the backends that sit around a real one (the scaling, the recording, the replay), which
// override only what they change.
//
// Apart from backend.h so that the seam stays an interface; written once so that a call
// added to the seam reaches the real backend through every layer without one forgetting
// it. A layer that must not pass a call on says so with an override of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/backend.h"

class TForwardingBackend : public TBackend {
 public:
  // inner: the backend every call goes on to; shared where the caller keeps it as well
  // (a replay's window outlives the replay across a seek back).
  explicit TForwardingBackend(std::shared_ptr<TBackend> inner) : FInner(std::move(inner)) {}

  TBackend& Inner() { return *FInner; }

  uint64_t Now() override { return FInner->Now(); }
  uint64_t RandomSeed() override { return FInner->RandomSeed(); }
  bool KeyDown(int vk) override { return FInner->KeyDown(vk); }
  TPoint CursorPos() override { return FInner->CursorPos(); }
  bool PollEvent(TBackendEvent& e) override { return FInner->PollEvent(e); }
  void WaitEvent(uint64_t deadline) override { FInner->WaitEvent(deadline); }
  bool TickSkippingAllowed() override { return FInner->TickSkippingAllowed(); }
  uint64_t InputSerial() override { return FInner->InputSerial(); }
  void WaitInput(uint64_t deadline, uint64_t serial) override {
    FInner->WaitInput(deadline, serial);
  }
  void Sleep(uint32_t ms) override { FInner->Sleep(ms); }
  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override {
    FInner->OpenWindow(caption, icon, x, y, w, h);
  }
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override {
    FInner->SetIconSizes(sizes);
  }
  void SetBounds(int x, int y, int w, int h) override { FInner->SetBounds(x, y, w, h); }
  void Minimize() override { FInner->Minimize(); }
  void Restore() override { FInner->Restore(); }
  bool HasFocus() override { return FInner->HasFocus(); }
  void Present(const TSurface& form, const TRect& r) override { FInner->Present(form, r); }
  void SetTextInput(bool on) override { FInner->SetTextInput(on); }
  void PlayWave(const uint8_t* wav, size_t size) override { FInner->PlayWave(wav, size); }
  void StopSound() override { FInner->StopSound(); }
  void ShowError(const std::string& message) override { FInner->ShowError(message); }
  TRect ScreenBounds() override { return FInner->ScreenBounds(); }
  TRect MonitorAt(TPoint p, bool workArea) override { return FInner->MonitorAt(p, workArea); }
  bool SetFullscreen(bool on) override { return FInner->SetFullscreen(on); }
  bool Fullscreen() override { return FInner->Fullscreen(); }
  int DesktopScale() override { return FInner->DesktopScale(); }
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override {
    return FInner->PresentScaling(form, r, scale);
  }
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override {
    return FInner->PresentScaled(form, parts, count, scale);
  }
  void SetCaption(const std::string& caption) override { FInner->SetCaption(caption); }
  void ReportKeyPresses(bool on) override { FInner->ReportKeyPresses(on); }
  bool TakeKeyPress(TWindowKey& key) override { return FInner->TakeKeyPress(key); }
  bool GamepadAttached() override { return FInner->GamepadAttached(); }

 private:
  std::shared_ptr<TBackend> FInner;
};
