// The forwarding base of the seam's decorators: every call reaches the inner backend as
// it was made, and its answer comes back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/seam/forwarding_backend.h"

namespace {

// Runs a table of calls through the forwarding decorator with a spy behind it. Each case makes one
// call on the decorator and turns the answer into text, while the spy writes down the call and its
// arguments, keeps the address of a surface, list or buffer it was given, and returns a fixed
// answer. The loop then compares both texts with the expected ones, and the address where a case
// names an object. The spy remembers one call at a time, so its record is cleared before each
// case.
std::string Text(const TRect& r) {
  return std::to_string(r.X) + " " + std::to_string(r.Y) + " " + std::to_string(r.W) + " " +
         std::to_string(r.H);
}

// Notes the last call with its arguments and gives answers no default would give.
struct TSpyBackend : TBackend {
  // The method's name, then its arguments separated by spaces, flags as 0 or 1. Each call
  // overwrites it.
  std::string Call;
  const void* Object = nullptr;  // the surface, pictures or buffer the call was given

  // The three calls that answer a 64-bit number each have one of their own, so an answer taken
  // from the wrong one shows.
  uint64_t Now() override { return Note("Now", 1001); }
  uint64_t RandomSeed() override { return Note("RandomSeed", 1002); }
  // The key is noted as its number: VK_RIGHT arrives as "KeyDown 39".
  bool KeyDown(int vk) override { return Note("KeyDown " + std::to_string(vk), true); }
  TPoint CursorPos() override {
    Call = "CursorPos";
    return {7, 8};
  }
  bool PollEvent(TBackendEvent& e) override {
    // Written through the caller's reference, so the case also sees whether the decorator passed
    // on the caller's event or one of its own.
    e.Kind = TBackendEvent::Wheel;
    e.Y = -3;
    return Note("PollEvent", true);
  }
  void WaitEvent(uint64_t deadline) override { Call = "WaitEvent " + std::to_string(deadline); }
  bool TickSkippingAllowed() override { return Note("TickSkippingAllowed", true); }
  uint64_t InputSerial() override { return Note("InputSerial", 1003); }
  void WaitInput(uint64_t deadline, uint64_t serial) override {
    Call = "WaitInput " + std::to_string(deadline) + " " + std::to_string(serial);
  }
  void Sleep(uint32_t ms) override { Call = "Sleep " + std::to_string(ms); }
  void OpenWindow(const std::string& caption, const TSurface& icon, int x, int y, int w,
                  int h) override {
    Call = "OpenWindow " + caption + " " + Text({x, y, w, h});
    Object = &icon;
  }
  void SetIconSizes(const std::vector<TIconPicture>& sizes) override {
    Call = "SetIconSizes";
    Object = &sizes;
  }
  void SetBounds(int x, int y, int w, int h) override { Call = "SetBounds " + Text({x, y, w, h}); }
  void Minimize() override { Call = "Minimize"; }
  void Restore() override { Call = "Restore"; }
  // The one flag answered with false; the others answer true, so a fixed answer in the decorator
  // could not fit them all.
  bool HasFocus() override { return Note("HasFocus", false); }
  void Present(const TSurface& form, const TRect& r) override {
    Call = "Present " + Text(r);
    Object = &form;
  }
  void SetTextInput(bool on) override { Call = "SetTextInput " + std::to_string(on); }
  void PlayWave(const uint8_t* wav, size_t size) override {
    Call = "PlayWave " + std::to_string(size);
    Object = wav;
  }
  void StopSound() override { Call = "StopSound"; }
  void ShowError(const std::string& message) override { Call = "ShowError " + message; }
  TRect ScreenBounds() override { return Note("ScreenBounds", TRect{1, 2, 3, 4}); }
  TRect MonitorAt(TPoint p, bool workArea) override {
    return Note("MonitorAt " + std::to_string(p.X) + " " + std::to_string(p.Y) + " " +
                    std::to_string(workArea),
                TRect{5, 6, 7, 8});
  }
  // The case asks for false and gets true, which tells the inner backend's answer from the
  // argument handed back.
  bool SetFullscreen(bool on) override { return Note("SetFullscreen " + std::to_string(on), true); }
  bool Fullscreen() override { return Note("Fullscreen", true); }
  int DesktopScale() override { return Note("DesktopScale", 3); }
  bool PresentScaling(const TSurface& form, const TRect& r, int scale) override {
    Object = &form;
    return Note("PresentScaling " + Text(r) + " " + std::to_string(scale), true);
  }
  bool PresentScaled(const TSurface& form, const TRect* parts, int count, int scale) override {
    Object = &form;
    // Notes the last part, so pointer and count are checked together: with two parts and scale 4
    // it reads parts[1] and gives "PresentScaled 1 1 1 1 2 4". The count must be at least 1.
    return Note("PresentScaled " + Text(parts[count - 1]) + " " + std::to_string(count) + " " +
                    std::to_string(scale),
                true);
  }
  void SetCaption(const std::string& caption) override { Call = "SetCaption " + caption; }
  void ReportKeyPresses(bool on) override { Call = "ReportKeyPresses " + std::to_string(on); }
  bool TakeKeyPress(TWindowKey& key) override {
    key = wkEnd;
    return Note("TakeKeyPress", true);
  }
  bool GamepadAttached() override { return Note("GamepadAttached", true); }

  // T comes from the answer given, so 1001 passes through as an int and widens to uint64_t in the
  // override's return.
  template <typename T>
  T Note(const std::string& call, T answer) {
    Call = call;
    return answer;
  }
};

// A call that answers nothing, as a case that answers "".
std::function<std::string()> NoAnswer(std::function<void()> call) {
  // Captured by value, because the returned function is run long after the parameter is gone.
  return [call] {
    call();
    return std::string();
  };
}

TEST(ForwardingBackend, HandsEveryCallOnWithItsArgumentsAndGivesBackTheAnswer) {
  // Shared with the decorator, so the test can still read the record after each call.
  auto spy = std::make_shared<TSpyBackend>();
  TForwardingBackend f(spy);
  // These objects outlive the table: the cases capture them by reference and expect their
  // addresses.
  const TSurface surface(2, 2);
  const std::vector<TIconPicture> sizes(2);
  const uint8_t wav[4] = {};
  // The two parts differ, so a wrong pointer or count changes the text noted.
  const TRect parts[2] = {{0, 0, 1, 1}, {1, 1, 1, 1}};
  // A case without an object leaves it null, and the address is then not compared. A call added to
  // the seam needs its own case here, as the table is the list of what gets tried.
  struct Case {
    std::string call;                   // as the inner backend saw it
    std::string answer;                 // as the caller got it
    std::function<std::string()> make;  // makes it, and says what it answered
    const void* object = nullptr;
  } cases[] = {
      {"Now", "1001", [&] { return std::to_string(f.Now()); }},
      {"RandomSeed", "1002", [&] { return std::to_string(f.RandomSeed()); }},
      {"KeyDown 39", "1", [&] { return std::to_string(f.KeyDown(VK_RIGHT)); }},
      {"CursorPos", "7 8 0 0",
       [&] {
         // Two zeros fill up a rectangle so that Text can print a point: 7, 8 becomes "7 8 0 0".
         const TPoint p = f.CursorPos();
         return Text({p.X, p.Y, 0, 0});
       }},
      {"PollEvent", "1 11 -3",
       [&] {
         TBackendEvent e;
         const bool got = f.PollEvent(e);
         // The kind is compared as a number, so the expected 11 depends on Wheel's value in the
         // enum.
         return std::to_string(got) + " " + std::to_string(e.Kind) + " " + std::to_string(e.Y);
       }},
      {"WaitEvent 77", "", NoAnswer([&] { f.WaitEvent(77); })},
      {"TickSkippingAllowed", "1", [&] { return std::to_string(f.TickSkippingAllowed()); }},
      {"InputSerial", "1003", [&] { return std::to_string(f.InputSerial()); }},
      {"WaitInput 78 9", "", NoAnswer([&] { f.WaitInput(78, 9); })},
      {"Sleep 25", "", NoAnswer([&] { f.Sleep(25); })},
      {"OpenWindow cap 1 2 3 4", "", NoAnswer([&] { f.OpenWindow("cap", surface, 1, 2, 3, 4); }),
       &surface},
      {"SetIconSizes", "", NoAnswer([&] { f.SetIconSizes(sizes); }), &sizes},
      {"SetBounds 5 6 7 0", "", NoAnswer([&] { f.SetBounds(5, 6, 7, 0); })},
      {"Minimize", "", NoAnswer([&] { f.Minimize(); })},
      {"Restore", "", NoAnswer([&] { f.Restore(); })},
      {"HasFocus", "0", [&] { return std::to_string(f.HasFocus()); }},
      {"Present 1 0 1 2", "", NoAnswer([&] {
         f.Present(surface, {1, 0, 1, 2});
       }),
       &surface},
      {"SetTextInput 1", "", NoAnswer([&] { f.SetTextInput(true); })},
      {"PlayWave 4", "", NoAnswer([&] { f.PlayWave(wav, sizeof wav); }), wav},
      {"StopSound", "", NoAnswer([&] { f.StopSound(); })},
      {"ShowError oops", "", NoAnswer([&] { f.ShowError("oops"); })},
      {"ScreenBounds", "1 2 3 4", [&] { return Text(f.ScreenBounds()); }},
      {"MonitorAt 10 -20 0", "5 6 7 8",
       [&] {
         return Text(f.MonitorAt({10, -20}, false));
       }},
      {"SetFullscreen 0", "1", [&] { return std::to_string(f.SetFullscreen(false)); }},
      {"Fullscreen", "1", [&] { return std::to_string(f.Fullscreen()); }},
      {"DesktopScale", "3", [&] { return std::to_string(f.DesktopScale()); }},
      {"PresentScaling 0 1 2 1 3", "1",
       [&] {
         return std::to_string(f.PresentScaling(surface, {0, 1, 2, 1}, 3));
       },
       &surface},
      {"PresentScaled 1 1 1 1 2 4", "1",
       [&] { return std::to_string(f.PresentScaled(surface, parts, 2, 4)); }, &surface},
      {"SetCaption title", "", NoAnswer([&] { f.SetCaption("title"); })},
      {"ReportKeyPresses 1", "", NoAnswer([&] { f.ReportKeyPresses(true); })},
      {"TakeKeyPress", "1 7",
       [&] {
         // Starts as another key than the spy's wkEnd, so a key left unwritten shows; the expected
         // 7 is wkEnd as a number.
         TWindowKey key = wkSpace;
         const bool got = f.TakeKeyPress(key);
         return std::to_string(got) + " " + std::to_string(key);
       }},
      {"GamepadAttached", "1", [&] { return std::to_string(f.GamepadAttached()); }},
  };
  for (const Case& c : cases) {
    // Without the clearing, a call that never reached the spy would leave the previous case's
    // record to be compared.
    spy->Call.clear();
    spy->Object = nullptr;
    // Makes the call, so it has to come before the looks at the spy's record.
    EXPECT_EQ(c.make(), c.answer) << c.call;
    EXPECT_EQ(spy->Call, c.call);
    if (c.object) {
      EXPECT_EQ(spy->Object, c.object) << c.call << ": the caller's own, not a copy";
    }
  }
  // The same object, not merely an equal one: callers reach the wrapped backend through Inner.
  EXPECT_EQ(&f.Inner(), spy.get());
}

}  // namespace
