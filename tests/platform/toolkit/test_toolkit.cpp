// The toolkit on the headless backend: the timer, nested pumping, the edit field, mouse
// dispatch and repaints.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/toolkit/toolkit.h"

namespace {
struct TTestForm : TForm {
  TTestForm() : TForm("TestForm") {
    SetBounds(100, 50, 200, 100);
    Timer = AddTimer("Timer");
    Timer->Interval = 24;
    Picture = AddImage("Picture");
    Picture->Left = 10;
    Picture->Top = 10;
    Picture->Width = 50;
    Picture->Height = 40;
    Picture->Bitmap.SetSize(50, 40);
    Edit = AddEdit("Edit");
    Edit->MaxLength = 3;
  }
  TTimer* Timer;
  TImage* Picture;
  TEdit* Edit;
};

class Toolkit : public testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<THeadlessBackend>(1000, 1);
    B = b.get();
    Application.Initialize(std::move(b));
    Application.CreateForm(Form);
  }
  void TearDown() override { Application.Shutdown(); }
  THeadlessBackend* B = nullptr;
  TTestForm* Form = nullptr;
};
}  // namespace

TEST_F(Toolkit, TimerTicksEvery24ms) {
  std::vector<uint64_t> ticks;
  Form->Timer->OnTimer = [&] { ticks.push_back(B->Now()); };
  Application.RunUntil(1000 + 24 * 10);
  ASSERT_EQ(ticks.size(), 10u);
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], 1000 + 24 * (i + 1));
}

TEST_F(Toolkit, AHandlerThatBlocks500msIsFollowedByExactlyOneLateTick) {
  std::vector<uint64_t> ticks;
  Form->Timer->OnTimer = [&] {
    ticks.push_back(B->Now());
    if (ticks.size() == 1) Sleep(500);  // blocks without pumping
  };
  Application.RunUntil(1024 + 500 + 24 * 3);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(ticks[0], 1024u);
  EXPECT_EQ(ticks[1], 1524u);       // one late tick at once, not twenty of them
  EXPECT_EQ(ticks[2], 1524u + 24);  // and the next an interval after it
}

TEST_F(Toolkit, TicksRunNestedInsideAHandlerThatPumps) {
  int depth = 0, nested = 0;
  bool pumped = false;
  Form->Timer->OnTimer = [&] {
    if (depth > 0) {
      ++nested;
      return;
    }
    if (pumped) return;
    pumped = true;
    ++depth;
    const uint32_t start = GetTickCount();
    while (GetTickCount() - start <= 240) Application.ProcessMessagesWait(start + 241);
    --depth;
  };
  Application.RunUntil(1024 + 300);
  EXPECT_EQ(nested, 10);  // the ticks at 1048 .. 1264, inside the first one
}

TEST_F(Toolkit, WaitsSleepUntilTheNextDeadlineInsteadOfSpinning) {
  // On the virtual clock a spinning wait would never get anywhere; a sleeping one jumps
  // straight to the next tick or deadline. Count the passes of a "pump until T" loop.
  int passes = 0;
  const uint32_t start = GetTickCount();
  while (GetTickCount() - start <= 100) {
    Application.ProcessMessagesWait(start + 101);
    ++passes;
  }
  EXPECT_LE(passes, 6);  // four ticks and the deadline, give or take one
}

TEST_F(Toolkit, EditFieldTakesTypingOnlyWhileEnabledAndFocused) {
  int changes = 0;
  Form->Edit->OnChange = [&] { ++changes; };
  B->Type("ab");
  Application.ProcessMessages();
  EXPECT_EQ(Form->Edit->Text(), "");  // not focused
  Form->Edit->SetFocus();
  EXPECT_FALSE(Form->Focused());
  B->Type("aé€x");  // € is 0x80 in Windows-1252; the fourth character exceeds MaxLength
  B->Type("\xF0\x9F\x98\x80");  // an emoji the code page cannot hold: refused
  Application.ProcessMessages();
  EXPECT_EQ(Form->Edit->Text(), "a\xE9\x80");
  B->TypeBackspace();
  Application.ProcessMessages();
  EXPECT_EQ(Form->Edit->Text(), "a\xE9");
  Form->Edit->SetText("a\xE9");  // unchanged: no change event
  EXPECT_EQ(changes, 4);
  Form->Edit->SetEnabled(false);
  EXPECT_TRUE(Form->Focused());  // the focus went back to the form
  B->Type("z");
  Application.ProcessMessages();
  EXPECT_EQ(Form->Edit->Text(), "a\xE9");
}

TEST_F(Toolkit, MouseGoesToThePictureUnderTheCursorAndTheReleaseFollowsThePress) {
  std::vector<std::string> seen;
  Form->Picture->OnMouseDown = [&](TMouseButton b, TShiftState, int x, int y) {
    seen.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  };
  Form->Picture->OnMouseUp = [&](TMouseButton, TShiftState, int x, int y) {
    seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  B->SetCursorWindow(5, 5);  // outside the picture: nothing
  B->MouseDown();
  B->SetCursorWindow(15, 12);
  B->MouseDown(mbRight);
  B->SetCursorWindow(150, 90);  // released far outside: still the picture's
  B->MouseUp(mbRight);
  Application.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"down 1 5,2", "up 140,80"}));
}

TEST_F(Toolkit, ARepaintIsBlackThenOnPaintThenThePictures) {
  for (uint32_t& p : Form->Picture->Bitmap.Pixels) p = 0x123456;
  Form->OnPaint = [&] {
    SetPenColor(Form->Canvas(), RGB(255, 255, 255));
    MoveTo(Form->Canvas(), 0, 0);
    LineTo(Form->Canvas(), 20, 0);
  };
  Form->Paint();
  EXPECT_EQ(Form->Surface().Pixel(5, 0), 0xFFFFFFu);
  EXPECT_EQ(Form->Surface().Pixel(20, 0), 0u);
  EXPECT_EQ(Form->Surface().Pixel(10, 10), 0x123456u);
  EXPECT_EQ(Form->Surface().Pixel(60, 50), 0u);
  Application.ProcessMessages();
  EXPECT_EQ(B->Screen().Pixel(10, 10), 0x123456u);  // presented
}

// Tick skipping: a timer whose QuietState stays the same is left out until input, and the
// tick that follows the input falls on the same 24 ms grid as without skipping.
TEST_F(Toolkit, QuietTicksAreLeftOutUntilInputAndTheNextOneKeepsTheGrid) {
  for (bool skipping : {false, true}) {
    SCOPED_TRACE(skipping ? "skipping" : "every tick");
    Application.Shutdown();
    auto b = std::make_unique<THeadlessBackend>(1000, 1);
    B = b.get();
    Application.Initialize(std::move(b));
    Application.CreateForm(Form);
    Application.SetTickSkipping(skipping);
    std::vector<uint64_t> seen;  // the ticks at which the cursor had a new place
    int lastX = -1, ticks = 0;
    bool moving = false;  // a state that asks for every tick
    Form->Timer->QuietState = [&](TTickState& s) {
      if (moving) return false;
      s = {uint64_t(lastX), 7};
      return true;
    };
    Form->Timer->OnTimer = [&] {
      ++ticks;
      int x = GetCursorPos().X;
      if (x != lastX) seen.push_back(B->Now()), lastX = x;
    };
    B->At(1000 + 500, [&] { B->SetCursorScreen(5, 5); });      // between two ticks
    B->At(1000 + 24 * 40, [&] { B->SetCursorScreen(6, 5); });  // on a tick
    B->At(1000 + 24 * 41, [&] { moving = true; });             // not input: state only
    B->At(1000 + 24 * 50 + 1, [&] { moving = false; });
    Application.RunUntil(1000 + 24 * 100);
    // The first tick sees the cursor at -1 -> its place at boot (0), then the moves.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 1024u);
    EXPECT_EQ(seen[1], 1000u + 24 * 21);  // the first tick after 1500
    EXPECT_EQ(seen[2], 1000u + 24 * 40);
    if (!skipping) {
      EXPECT_EQ(ticks, 100);
      EXPECT_EQ(Application.SkippedTicks(), 0u);
    } else {
      // A tick runs after a change and one more finds it settled; a state that asks for
      // ticks gets every one of them until it settles again.
      EXPECT_LT(ticks, 30);
      EXPECT_GE(ticks, 10 + 3);
      EXPECT_EQ(uint64_t(ticks) + Application.SkippedTicks(), 100u);
    }
  }
}

TEST_F(Toolkit, ABackendThatCannotReportInputGetsEveryTick) {
  B->AllowTickSkipping = false;
  int ticks = 0;
  Form->Timer->QuietState = [](TTickState& s) {
    s = {1, 2};
    return true;
  };
  Form->Timer->OnTimer = [&] { ++ticks; };
  Application.RunUntil(1000 + 24 * 50);
  EXPECT_EQ(ticks, 50);
  EXPECT_EQ(Application.SkippedTicks(), 0u);
}

TEST_F(Toolkit, AMoveByTheWindowSystemIsTheFormsPlace) {
  Application.ProcessMessages();
  B->MoveFromOutside(400, -20);
  Application.ProcessMessages();
  EXPECT_EQ(Form->Left(), 400);
  EXPECT_EQ(Form->Top(), -20);
  EXPECT_EQ(Form->Width(), 200);
  EXPECT_EQ(B->WindowX(), 400);
  // A place set afterwards starts from there.
  Form->SetLeft(Form->Left() + 5);
  EXPECT_EQ(B->WindowX(), 405);
  EXPECT_EQ(B->WindowY(), -20);
}

// The window's key presses and wheel notches go to the form; a letter key only while no
// edit field holds the focus, where it is typed instead. Unfocused, a key is no press.
TEST_F(Toolkit, KeyPressesAndWheelNotchesReachTheFormButALetterGoesToTheFocusedField) {
  std::vector<int> keys, notches;
  Form->OnKeyDown = [&](int vk) { keys.push_back(vk); };
  Form->OnMouseWheel = [&](int n) { notches.push_back(n); };
  B->PressKey(VK_P);
  B->PressKey(VK_ESCAPE);
  B->TurnWheel(-2);
  B->TurnWheel(1);
  Application.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<int>{VK_P, VK_ESCAPE}));
  EXPECT_EQ(notches, (std::vector<int>{-2, 1}));
  B->ReleaseKey(VK_P);
  B->ReleaseKey(VK_ESCAPE);
  B->PressKey(VK_P);  // held: one press, however long
  B->PressKey(VK_P);
  Application.ProcessMessages();
  EXPECT_EQ(keys.size(), 3u);

  keys.clear();
  B->ReleaseKey(VK_P);
  Form->Edit->SetFocus();
  B->PressKey(VK_P);
  B->Type("P");
  B->PressKey(VK_ESCAPE);
  Application.ProcessMessages();
  EXPECT_EQ(keys, std::vector<int>{VK_ESCAPE});
  EXPECT_EQ(Form->Edit->Text(), "P");

  keys.clear();
  B->ReleaseKey(VK_ESCAPE);
  B->SetFocus(false);
  B->PressKey(VK_ESCAPE);
  Application.ProcessMessages();
  EXPECT_TRUE(keys.empty());
}
