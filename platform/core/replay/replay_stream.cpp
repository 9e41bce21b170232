// The recorded inputs as bytes: tags, LEB128 numbers and zigzag differences.
#include "platform/core/replay/replay_stream.h"

#include "platform/core/system/messages.h"

namespace {

// One byte per entry kind, with the commonest answers folded into the tag.
enum TTag : uint8_t {
  // Numbered on from 0x01 by position, and these numbers are what a stream holds: a tag put in the
  // middle or moved would shift the later ones and make existing recordings read as other entries.
  tNowSame = 0x01,
  tNowDelta,  // zigzag difference from the last clock
  tSeed,      // LEB128
  tKeyUp,     // the key's code, one byte
  tKeyDown,
  tCursorSame,
  tCursorDelta,  // zigzag dx, dy
  tPollNone,
  tPollEvent,  // the event's kind, then its fields
  tFocusOff,
  tFocusOn,
  tFullscreenOff,
  tFullscreenOn,
  tSetFullscreen,  // bit 0 asked on, bit 1 done
  tSerialSame,
  tSerialDelta,  // zigzag
  tSkippingNo,
  tSkippingYes,
  tWait,      // zigzag difference of the clock after it
  tChecksum,  // four bytes, little-endian
  tMark,      // one byte
};

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
// Zero still takes one byte, the largest value ten.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(char(uint8_t(v) | 0x80));
    v >>= 7;
  }
  out.push_back(char(uint8_t(v)));
}

// Folds the sign into the lowest bit, so small steps either way stay short: 0, -1, 1, -2 become 0,
// 1, 2, 3. The shift is done unsigned because v may be negative.
void PutSigned(std::string& out, int64_t v) {
  PutVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
}

// Writer and reader both ask this, which keeps them agreed on the kinds that carry X and Y.
bool HasPoint(TBackendEvent::TKind k) {
  return k == TBackendEvent::MouseDown || k == TBackendEvent::MouseUp || k == TBackendEvent::Moved;
}

}  // namespace

size_t ReplayTextLength(std::string_view text) {
  if (text.size() <= kReplayMaxText) return text.size();
  // A UTF-8 character is at most four bytes: back over at most three continuation bytes
  // to the byte that begins the character the limit falls in.
  size_t n = kReplayMaxText;
  // text[n] is the first byte left out, so a cut is good when that byte begins a character. With a
  // three-byte character starting at 4095, text[4096] is a continuation byte, n steps back to 4095
  // and stops there.
  for (int back = 0; back < 3 && (uint8_t(text[n]) & 0xC0) == 0x80; ++back) --n;
  // Still on a continuation byte after three steps means this is not UTF-8, and the text is cut at
  // the plain limit.
  return (uint8_t(text[n]) & 0xC0) == 0x80 ? kReplayMaxText : n;
}

// FClock, FCursor and FSerial hold the last values written. Next must update its own at the same
// entries, or each later difference lands on a wrong base.
void TReplayStreamWriter::Add(const TReplayEntry& e) {
  std::string& o = FBytes;
  switch (e.Call) {
    case TReplayCall::Now:
      if (e.Value == FClock) {
        o.push_back(char(tNowSame));
      } else {
        o.push_back(char(tNowDelta));
        // The subtraction wraps as unsigned, so a clock that goes back works too: 1000 to 990
        // gives -10, stored as 19 in one byte.
        PutSigned(o, int64_t(e.Value - FClock));
      }
      FClock = e.Value;
      break;
    // Shares FClock with Now, so a Now that reads the same clock right after a wait costs only
    // tNowSame.
    case TReplayCall::Wait:
      o.push_back(char(tWait));
      PutSigned(o, int64_t(e.Value - FClock));
      FClock = e.Value;
      break;
    case TReplayCall::Seed:
      o.push_back(char(tSeed));
      PutVarint(o, e.Value);
      break;
    case TReplayCall::Key:
      o.push_back(char(e.Flag ? tKeyDown : tKeyUp));
      o.push_back(char(uint8_t(e.Value)));
      break;
    case TReplayCall::Cursor:
      if (e.Point.X == FCursor.X && e.Point.Y == FCursor.Y) {
        o.push_back(char(tCursorSame));
      } else {
        o.push_back(char(tCursorDelta));
        // Widened before subtracting, so two distant int coordinates cannot overflow.
        PutSigned(o, int64_t(e.Point.X) - FCursor.X);
        PutSigned(o, int64_t(e.Point.Y) - FCursor.Y);
        FCursor = e.Point;
      }
      break;
    case TReplayCall::Poll:
      if (!e.Flag) {
        o.push_back(char(tPollNone));
        break;
      }
      o.push_back(char(tPollEvent));
      o.push_back(char(uint8_t(e.Event.Kind)));
      if (HasPoint(e.Event.Kind)) {
        PutSigned(o, e.Event.X);
        PutSigned(o, e.Event.Y);
      }
      if (e.Event.Kind == TBackendEvent::MouseDown || e.Event.Kind == TBackendEvent::MouseUp)
        o.push_back(char(uint8_t(e.Event.Button)));
      if (e.Event.Kind == TBackendEvent::Wheel) PutSigned(o, e.Event.Y);
      if (e.Event.Kind == TBackendEvent::KeyPress) o.push_back(char(uint8_t(e.Event.X)));
      if (e.Event.Kind == TBackendEvent::TextInput) {
        // The length written is that of the part kept, not of the whole text, since the reader
        // takes exactly that many bytes.
        const size_t n = ReplayTextLength(e.Event.Text);
        PutVarint(o, n);
        o.append(e.Event.Text, 0, n);
      }
      break;
    case TReplayCall::Focus: o.push_back(char(e.Flag ? tFocusOn : tFocusOff)); break;
    case TReplayCall::Fullscreen: o.push_back(char(e.Flag ? tFullscreenOn : tFullscreenOff)); break;
    case TReplayCall::SetFullscreen:
      o.push_back(char(tSetFullscreen));
      // Asked on and done gives 3, asked on but not done 1, asked off and done 2.
      o.push_back(char((e.Arg ? 1 : 0) | (e.Flag ? 2 : 0)));
      break;
    case TReplayCall::Serial:
      if (e.Value == FSerial) {
        o.push_back(char(tSerialSame));
      } else {
        o.push_back(char(tSerialDelta));
        PutSigned(o, int64_t(e.Value - FSerial));
        FSerial = e.Value;
      }
      break;
    case TReplayCall::Skipping: o.push_back(char(e.Flag ? tSkippingYes : tSkippingNo)); break;
    case TReplayCall::Checksum:
      o.push_back(char(tChecksum));
      // Fixed width, as a 32-bit digest could take five bytes as a varint. 0x12345678 is written
      // 78 56 34 12.
      for (int i = 0; i < 4; ++i) o.push_back(char(uint8_t(e.Value >> (8 * i))));
      break;
    case TReplayCall::Mark:
      o.push_back(char(tMark));
      o.push_back(char(uint8_t(e.Value)));
      break;
  }
}

// Only the bytes are handed over. The last clock, cursor and serial stay, so the pieces taken must
// be joined in order to read as one stream.
std::string TReplayStreamWriter::Take() {
  std::string out;
  out.swap(FBytes);
  return out;
}

uint8_t TReplayStreamReader::Byte() {
  if (FPos >= FIn.size()) throw EReplayStream(TrMark("an entry is cut off"));
  return uint8_t(FIn[FPos++]);
}

// The tenth byte, at shift 63, has room for one bit: anything above 1 there would overflow or run
// on, and is refused.
uint64_t TReplayStreamReader::Varint() {
  uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t b = Byte();
    if (shift == 63 && b > 1) break;
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  throw EReplayStream(TrMark("a number is too long"));
}

// Undoes PutSigned: 5 is 2 with the low bit set, and 2 ^ -1 gives -3.
int64_t TReplayStreamReader::Signed() {
  const uint64_t z = Varint();
  return int64_t(z >> 1) ^ -int64_t(z & 1);
}

namespace {
constexpr int64_t kCoordinateLimit = 1'000'000;

int Coordinate(int64_t v) {
  // Screen and window coordinates; anything past this is no place on any screen.
  if (v < -kCoordinateLimit || v > kCoordinateLimit)
    throw EReplayStream(TrMark("a coordinate is out of range"));
  return int(v);
}

// A coordinate moved by a recorded difference. The difference is any 64-bit number a
// file holds: one that could take a coordinate out of range is refused before it is
// added, so the sum never passes what an int64_t holds.
int Moved(int from, int64_t d) {
  // Two valid coordinates differ by 2,000,000 at most. A smaller step can still end outside:
  // 900,000 plus 200,000 passes here and is refused by Coordinate.
  if (d < -2 * kCoordinateLimit || d > 2 * kCoordinateLimit)
    throw EReplayStream(TrMark("a coordinate is out of range"));
  return Coordinate(int64_t(from) + d);
}
}  // namespace

// Mirrors Add case by case; fields an entry does not carry keep their defaults. A throw may come
// after the position or a running value has moved, so reading cannot resume from there.
TReplayEntry TReplayStreamReader::Next() {
  TReplayEntry e;
  const uint8_t tag = Byte();
  switch (tag) {
    case tNowSame: e.Call = TReplayCall::Now, e.Value = FClock; break;
    case tNowDelta:
    case tWait:
      e.Call = tag == tWait ? TReplayCall::Wait : TReplayCall::Now;
      // Unsigned addition wraps just as the writer's subtraction did, which brings back earlier
      // clocks as well.
      FClock += uint64_t(Signed());
      e.Value = FClock;
      break;
    case tSeed: e.Call = TReplayCall::Seed, e.Value = Varint(); break;
    case tKeyUp:
    case tKeyDown:
      e.Call = TReplayCall::Key;
      e.Flag = tag == tKeyDown;
      e.Value = Byte();
      break;
    case tCursorSame: e.Call = TReplayCall::Cursor, e.Point = FCursor; break;
    case tCursorDelta: {
      e.Call = TReplayCall::Cursor;
      // Declarators are evaluated left to right, so dx is read first, as it was written.
      const int64_t dx = Signed(), dy = Signed();
      FCursor = {Moved(FCursor.X, dx), Moved(FCursor.Y, dy)};
      e.Point = FCursor;
      break;
    }
    case tPollNone: e.Call = TReplayCall::Poll; break;
    case tPollEvent: {
      e.Call = TReplayCall::Poll;
      e.Flag = true;
      const uint8_t kind = Byte();
      // Checked before the cast, so a byte outside these bounds never becomes a TKind. A kind
      // added beyond them needs the bounds moved.
      if (kind < TBackendEvent::MouseDown || kind > TBackendEvent::KeyPress)
        throw EReplayStream(TrMark("an event of an unknown kind"));
      e.Event.Kind = TBackendEvent::TKind(kind);
      if (HasPoint(e.Event.Kind)) {
        e.Event.X = Coordinate(Signed());
        e.Event.Y = Coordinate(Signed());
      }
      if (e.Event.Kind == TBackendEvent::MouseDown || e.Event.Kind == TBackendEvent::MouseUp) {
        const uint8_t b = Byte();
        if (b > mbMiddle) throw EReplayStream(TrMark("a mouse button of an unknown kind"));
        e.Event.Button = TMouseButton(b);
      }
      if (e.Event.Kind == TBackendEvent::Wheel) {
        const int64_t n = Signed();
        if (n < -kReplayMaxWheel || n > kReplayMaxWheel)
          throw EReplayStream(TrMark("a wheel turn is out of range"));
        e.Event.Y = int(n);
      }
      if (e.Event.Kind == TBackendEvent::KeyPress) e.Event.X = Byte();
      if (e.Event.Kind == TBackendEvent::TextInput) {
        const uint64_t n = Varint();
        if (n == 0 || n > kReplayMaxText)
          throw EReplayStream(TrMark("a typed text of a wrong length"));
        // Compared with what is left instead of adding to FPos, which never passes the size, so
        // the subtraction cannot wrap.
        if (n > FIn.size() - FPos) throw EReplayStream(TrMark("an entry is cut off"));
        e.Event.Text.assign(FIn.substr(FPos, size_t(n)));
        FPos += size_t(n);
      }
      break;
    }
    case tFocusOff:
    case tFocusOn: e.Call = TReplayCall::Focus, e.Flag = tag == tFocusOn; break;
    case tFullscreenOff:
    case tFullscreenOn: e.Call = TReplayCall::Fullscreen, e.Flag = tag == tFullscreenOn; break;
    case tSetFullscreen: {
      e.Call = TReplayCall::SetFullscreen;
      const uint8_t b = Byte();
      if (b > 3) throw EReplayStream(TrMark("a fullscreen answer of an unknown kind"));
      e.Arg = (b & 1) != 0;
      e.Flag = (b & 2) != 0;
      break;
    }
    case tSerialSame: e.Call = TReplayCall::Serial, e.Value = FSerial; break;
    case tSerialDelta:
      e.Call = TReplayCall::Serial;
      FSerial += uint64_t(Signed());
      e.Value = FSerial;
      break;
    case tSkippingNo:
    case tSkippingYes: e.Call = TReplayCall::Skipping, e.Flag = tag == tSkippingYes; break;
    case tChecksum:
      e.Call = TReplayCall::Checksum;
      // Value starts at zero in the fresh entry, so the four bytes can be ORed in, lowest first.
      for (int i = 0; i < 4; ++i) e.Value |= uint64_t(Byte()) << (8 * i);
      break;
    case tMark: {
      e.Call = TReplayCall::Mark;
      e.Value = Byte();
      if (e.Value < uint8_t(TReplayMark::GameStart) || e.Value > uint8_t(TReplayMark::GameEnd))
        throw EReplayStream(TrMark("a game event of an unknown kind"));
      break;
    }
    // Takes 0 and everything above tMark (0x15). Entries carry no length, so an unknown one cannot
    // be skipped.
    default: throw EReplayStream(TrMark("an entry of an unknown kind"));
  }
  return e;
}
