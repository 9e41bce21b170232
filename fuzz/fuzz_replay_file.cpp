// Fuzzes the reader of recordings (.wuzrec), a file a player may get from anyone.
//
// Whatever the bytes are, reading either returns or raises EReplayFile: no other
// exception, no read out of bounds, no allocation of what a size field merely claims. What
// it returns must survive the way through the writer: writing the header and the stream
// again and reading that gives the same contents, so the reader never accepts a header or
// stream the writer cannot express.
//
// A mutation nearly always breaks a CRC, which the reader finds before it looks further; so
// each input is also read with its CRCs made right, to reach the header's fields and the
// inflating of the chunks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <zlib.h>

#include "platform/core/replay/replay_file.h"

namespace {

[[noreturn]] void Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "fuzz_replay_file: %s %s\n", what, detail);
  std::abort();
}

bool SameHeader(const TReplayHeader& a, const TReplayHeader& b) {
  if (a.ProgramVersion != b.ProgramVersion || a.System != b.System ||
      a.StartClock != b.StartClock || a.Settings != b.Settings || a.Files.size() != b.Files.size())
    return false;
  for (size_t i = 0; i < a.Files.size(); ++i) {
    const TReplayStartFile& x = a.Files[i];
    const TReplayStartFile& y = b.Files[i];
    if (x.Name != y.Name || x.Present != y.Present || x.Bytes != y.Bytes) return false;
  }
  return true;
}

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
  return v;
}
void PutU32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
uint32_t Crc(const std::string& s, size_t at, size_t n, uint32_t crc = 0) {
  return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(s.data() + at), uInt(n)));
}

// The input with the header's CRC and every whole chunk's CRC computed anew, as far as
// the layout can be followed.
std::string Resealed(std::string f) {
  if (f.size() < 14) return f;
  const size_t h = U32At(f, 10);
  if (f.size() - 14 < h || f.size() - 14 - h < 4) return f;
  PutU32At(f, 14 + h, Crc(f, 8, 6 + h));
  for (size_t at = 18 + h; f.size() - at >= 13;) {
    const size_t c = U32At(f, at + 1);
    if (f.size() - at - 13 < c) break;
    PutU32At(f, at + 9, Crc(f, at + 13, c, Crc(f, at, 9)));
    at += 13 + c;
  }
  return f;
}

void Check(std::string_view bytes) {
  TReplayContents first;
  try {
    first = DecodeReplay(bytes, "fuzz.wuzrec");
  } catch (const EReplayFile& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos) Fail("not one line:", e.what());
    return;
  } catch (const std::exception& e) {
    Fail("an exception other than EReplayFile:", e.what());
  }

  std::string again;
  try {
    TReplayWriter w(first.Header);
    w.AddChunk(first.Stream);
    if (first.Complete) w.Finish();
    again = w.Bytes();
  } catch (const std::exception& e) {
    Fail("the writer refuses what the reader took:", e.what());
  }
  TReplayContents second;
  try {
    second = DecodeReplay(again, "again.wuzrec");
  } catch (const std::exception& e) {
    Fail("the writer's file does not read back:", e.what());
  }
  if (!SameHeader(first.Header, second.Header)) Fail("the header changed on the way through");
  if (first.Stream != second.Stream) Fail("the stream changed on the way through");
  if (first.Complete != second.Complete) Fail("completeness changed on the way through");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Check(input);
  const std::string resealed = Resealed(input);
  if (resealed != input) Check(resealed);
  return 0;
}
