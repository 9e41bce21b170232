// The recorded answers as bytes: every kind of entry reads back as written, differences
// running across chunks and in both directions; a malformed entry is refused, never
// read past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/core/replay/recording_backend.h"
#include "platform/core/replay/replay_stream.h"

namespace {
TReplayEntry Entry(TReplayCall c, uint64_t value = 0, bool flag = false) {
  TReplayEntry e;
  e.Call = c;
  e.Value = value;
  e.Flag = flag;
  return e;
}

TReplayEntry Cursor(int x, int y) {
  TReplayEntry e = Entry(TReplayCall::Cursor);
  e.Point = {x, y};
  return e;
}

TReplayEntry Event(TBackendEvent::TKind kind, int x = 0, int y = 0, std::string text = "",
                   TMouseButton b = mbLeft) {
  TReplayEntry e = Entry(TReplayCall::Poll, 0, true);
  e.Event.Kind = kind;
  e.Event.X = x;
  e.Event.Y = y;
  e.Event.Text = std::move(text);
  e.Event.Button = b;
  return e;
}

void ExpectSame(const TReplayEntry& a, const TReplayEntry& b, size_t i) {
  EXPECT_EQ(int(a.Call), int(b.Call)) << i;
  EXPECT_EQ(a.Value, b.Value) << i;
  EXPECT_EQ(a.Flag, b.Flag) << i;
  EXPECT_EQ(a.Arg, b.Arg) << i;
  if (a.Call == TReplayCall::Cursor) {
    EXPECT_EQ(a.Point.X, b.Point.X) << i;
    EXPECT_EQ(a.Point.Y, b.Point.Y) << i;
  }
  if (a.Call == TReplayCall::Poll && a.Flag) {
    EXPECT_EQ(a.Event.Kind, b.Event.Kind) << i;
    EXPECT_EQ(a.Event.X, b.Event.X) << i;
    EXPECT_EQ(a.Event.Y, b.Event.Y) << i;
    EXPECT_EQ(a.Event.Text, b.Event.Text) << i;
    EXPECT_EQ(a.Event.Button, b.Event.Button) << i;
  }
}
}  // namespace

TEST(ReplayStream, EveryEntryReadsBackAsWrittenAcrossChunks) {
  TReplayEntry setOn = Entry(TReplayCall::SetFullscreen, 0, true);
  setOn.Arg = true;
  TReplayEntry setOff = Entry(TReplayCall::SetFullscreen, 0, false);
  const std::vector<TReplayEntry> entries = {
      Entry(TReplayCall::Now, 3'600'000'123),
      Entry(TReplayCall::Now, 3'600'000'123),  // the same clock again
      Entry(TReplayCall::Seed, ~uint64_t(0)),
      Entry(TReplayCall::Key, 0x25, true),
      Entry(TReplayCall::Key, 0x7B, false),
      Cursor(-1920, 5),  // a monitor left of the first one
      Cursor(-1920, 5),
      Cursor(100'000, -100'000),
      Entry(TReplayCall::Poll),
      Event(TBackendEvent::MouseDown, 214, 168, "", mbRight),
      Event(TBackendEvent::MouseUp, -3, 700, "", mbMiddle),
      Event(TBackendEvent::TextInput, 0, 0, "Anna \xc3\xa4"),
      Event(TBackendEvent::TextInput, 0, 0, std::string(kReplayMaxText, 'x')),
      Event(TBackendEvent::Moved, -50, 2000),
      Event(TBackendEvent::CloseRequest),
      Event(TBackendEvent::ToggleFullscreen),
      Event(TBackendEvent::Wheel, 0, -3),
      Event(TBackendEvent::Wheel, 0, kReplayMaxWheel),
      Event(TBackendEvent::KeyPress, VK_ESCAPE),
      Event(TBackendEvent::KeyPress, VK_P),
      Entry(TReplayCall::Focus, 0, true),
      Entry(TReplayCall::Fullscreen, 0, false),
      setOn,
      setOff,
      Entry(TReplayCall::Serial, 7),
      Entry(TReplayCall::Serial, 7),
      Entry(TReplayCall::Serial, 2),  // a serial never goes back, but the format allows it
      Entry(TReplayCall::Skipping, 0, true),
      Entry(TReplayCall::Wait, 3'600'050'000),
      Entry(TReplayCall::Now, 3'600'049'999),  // a clock one behind reads back too
      Entry(TReplayCall::Checksum, 0xDEADBEEF),
      Entry(TReplayCall::Mark, uint8_t(TReplayMark::GameStart)),
      Entry(TReplayCall::Mark, uint8_t(TReplayMark::GameEnd)),
  };
  // Written in two chunks: the differences run on from one to the next.
  TReplayStreamWriter w;
  std::string bytes;
  for (size_t i = 0; i < entries.size(); ++i) {
    w.Add(entries[i]);
    if (i == entries.size() / 2) bytes += w.Take();
  }
  bytes += w.Take();
  EXPECT_EQ(w.Pending(), 0u);
  TReplayStreamReader r(bytes);
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_FALSE(r.AtEnd()) << i;
    ExpectSame(entries[i], r.Next(), i);
  }
  EXPECT_TRUE(r.AtEnd());
  // Small: a tick's answers are a byte or two each.
  TReplayStreamWriter tick;
  tick.Add(Entry(TReplayCall::Now, 1000));
  const size_t first = tick.Take().size();
  tick.Add(Entry(TReplayCall::Now, 1024));
  tick.Add(Entry(TReplayCall::Key, 0x26, false));
  tick.Add(Cursor(0, 0));
  tick.Add(Entry(TReplayCall::Poll));
  EXPECT_GT(first, 1u);
  EXPECT_EQ(tick.Take().size(), 2u + 2u + 1u + 1u);
}

TEST(ReplayStream, MalformedEntriesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an unknown tag", std::string("\x00", 1)},
      {"a tag past the last", "\x16"},
      {"a clock cut off", "\x02\x80"},
      {"a number of eleven bytes", "\x03\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f"},
      {"a key without its code", "\x05"},
      {"an event of no kind", std::string("\x09\x00", 2)},
      {"an event of a kind past the last", "\x09\x0d"},
      {"a wheel event without its notches", "\x09\x0b"},
      {"a wheel turned past any wheel", "\x09\x0b\xa2\x9c\x01"},  // 10001 notches
      {"a key press without its key", "\x09\x0c"},
      {"a mouse button past the middle one", std::string("\x09\x01\x02\x02\x03", 5)},
      {"a text longer than its entry", "\x09\x03\x05" "abc"},
      {"an empty text", std::string("\x09\x03\x00", 3)},
      {"a text longer than any typed", "\x09\x03\x81\x40"},
      {"a coordinate beyond any screen", "\x07\xfe\xff\xff\x7f\x00"},
      {"a fullscreen answer of no kind", "\x0e\x04"},
      {"a checksum cut off", "\x14\x01\x02"},
      {"a mark of no kind", "\x15\x03"},
  };
  for (const Case& c : cases) {
    TReplayStreamReader r(c.bytes);
    EXPECT_THROW(
        {
          while (!r.AtEnd()) r.Next();
        },
        EReplayStream)
        << c.what;
  }
}

namespace {
std::string Varint(uint64_t v) {
  std::string out;
  for (; v >= 0x80; v >>= 7) out.push_back(char(uint8_t(v) | 0x80));
  out.push_back(char(uint8_t(v)));
  return out;
}
std::string Zigzag(int64_t v) { return Varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
}  // namespace

// Differences a file may hold that no recorder writes: the largest and smallest 64-bit
// numbers, after a cursor away from 0, so a sum would pass what a 64-bit number holds
// (the sanitizer build stops on such a sum). Refused as out of range, however large.
TEST(ReplayStream, HugeCursorDifferencesAreRefusedBeforeTheyAreAdded) {
  constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
  const struct {
    const char* what;
    int64_t firstX, dx, dy;
  } cases[] = {
      {"dx at the largest after x 5", 5, kMax, 0},
      {"dx at the smallest after x -5", -5, kMin, 0},
      {"dy at the largest", 5, 0, kMax},
      {"dy at the smallest", 5, -5, kMin},
      {"dx just past two screens' width", 0, 2'000'001, 0},
  };
  for (const auto& c : cases) {
    // A cursor at (firstX, firstX), then the difference.
    const std::string bytes =
        "\x07" + Zigzag(c.firstX) + Zigzag(c.firstX) + "\x07" + Zigzag(c.dx) + Zigzag(c.dy);
    TReplayStreamReader r(bytes);
    const TReplayEntry first = r.Next();
    EXPECT_EQ(first.Point.X, int(c.firstX)) << c.what;
    EXPECT_THROW(r.Next(), EReplayStream) << c.what;
  }
  // The whole range stays readable: from one edge to the other in one step.
  const std::string edge = "\x07" + Zigzag(-1'000'000) + Zigzag(1'000'000) + "\x07" +
                           Zigzag(2'000'000) + Zigzag(-2'000'000);
  TReplayStreamReader r(edge);
  r.Next();
  const TReplayEntry across = r.Next();
  EXPECT_EQ(across.Point.X, 1'000'000);
  EXPECT_EQ(across.Point.Y, -1'000'000);
}

// A typed text above the limit is cut where a character begins, by the writer and by
// the recorder (which hands the same cut text to the game), never inside a character.
TEST(ReplayStream, ALongTypedTextIsCutOnACharactersBoundary) {
  const std::string two = "\xc3\xa4", three = "\xe2\x82\xac", four = "\xf0\x9f\x98\x80";
  const struct {
    std::string text;
    size_t kept;
  } cases[] = {
      {std::string(kReplayMaxText - 1, 'a') + two + "b", kReplayMaxText - 1},
      {std::string(kReplayMaxText - 2, 'a') + three, kReplayMaxText - 2},
      {std::string(kReplayMaxText - 1, 'a') + four, kReplayMaxText - 1},
      {std::string(kReplayMaxText - 3, 'a') + four + "b", kReplayMaxText - 3},
      {std::string(kReplayMaxText - 2, 'a') + two + two, kReplayMaxText},
      {std::string(kReplayMaxText, 'a') + two, kReplayMaxText},
      {std::string(kReplayMaxText, 'a'), kReplayMaxText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplayTextLength(c.text), c.kept);
    TReplayStreamWriter w;
    w.Add(Event(TBackendEvent::TextInput, 0, 0, c.text));
    const std::string bytes = w.Take();
    TReplayStreamReader r(bytes);
    EXPECT_EQ(r.Next().Event.Text, c.text.substr(0, c.kept));
    EXPECT_TRUE(r.AtEnd());
  }
  // The recorder: the game gets the same whole characters the recording keeps.
  auto inner = std::make_unique<THeadlessBackend>();
  THeadlessBackend* keys = inner.get();
  TRecordingBackend recorder(std::move(inner), TReplayHeader{});
  keys->Type(cases[0].text);
  TBackendEvent ev;
  ASSERT_TRUE(recorder.PollEvent(ev));
  ASSERT_EQ(ev.Kind, TBackendEvent::TextInput);
  EXPECT_EQ(ev.Text, std::string(kReplayMaxText - 1, 'a'));
  // Continuation bytes all the way (no UTF-8 at all): cut at the limit all the same.
  EXPECT_EQ(ReplayTextLength(std::string(kReplayMaxText + 10, '\x80')), kReplayMaxText);
}
