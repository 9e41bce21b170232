// Fuzzes the reader of a recording's stream (the inflated data of its chunks): entries of
// tags, LEB128 numbers and zigzag differences, which a stranger's file may set to any
// value.
//
// Whatever the bytes are, reading entry by entry either goes to the end or raises
// EReplayStream: no other exception, no read out of bounds, no signed overflow (the
// sanitizers stop on one). The entries read before a fault must survive the way through
// the writer: written again and read back they are the same entries, and writing those
// once more gives the same bytes, so the reader never takes an entry the writer cannot
// express. The replay's overview of the stream reads it the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/replay/replay_backend.h"
#include "platform/core/replay/replay_stream.h"

namespace {

[[noreturn]] void Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "fuzz_replay_stream: %s %s\n", what, detail);
  std::abort();
}

bool Same(const TReplayEntry& a, const TReplayEntry& b) {
  if (a.Call != b.Call || a.Value != b.Value || a.Flag != b.Flag || a.Arg != b.Arg) return false;
  if (a.Call == TReplayCall::Cursor && (a.Point.X != b.Point.X || a.Point.Y != b.Point.Y))
    return false;
  if (a.Call == TReplayCall::Poll && a.Flag) {
    const TBackendEvent &x = a.Event, &y = b.Event;
    if (x.Kind != y.Kind || x.X != y.X || x.Y != y.Y || x.Button != y.Button || x.Text != y.Text)
      return false;
  }
  return true;
}

// Every entry up to the end or the first fault; faulted: there was one.
std::vector<TReplayEntry> Read(std::string_view bytes, bool& faulted) {
  std::vector<TReplayEntry> out;
  TReplayStreamReader r(bytes);
  faulted = false;
  try {
    while (!r.AtEnd()) {
      const size_t before = r.Offset();
      out.push_back(r.Next());
      if (r.Offset() <= before || r.Offset() > bytes.size())
        Fail("an entry took no bytes or too many");
    }
  } catch (const EReplayStream& e) {
    if (std::string(e.what()).empty()) Fail("a fault without words");
    faulted = true;
  } catch (const std::exception& e) {
    Fail("an exception other than EReplayStream:", e.what());
  }
  return out;
}

std::string Write(const std::vector<TReplayEntry>& entries) {
  TReplayStreamWriter w;
  for (const TReplayEntry& e : entries) w.Add(e);
  return w.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool faulted = false;
  const std::vector<TReplayEntry> first = Read(input, faulted);

  const std::string again = Write(first);
  bool faultedAgain = false;
  const std::vector<TReplayEntry> second = Read(again, faultedAgain);
  if (faultedAgain) Fail("the writer's stream does not read back");
  if (second.size() != first.size()) Fail("the number of entries changed on the way through");
  for (size_t i = 0; i < first.size(); ++i)
    if (!Same(first[i], second[i])) Fail("an entry changed on the way through");
  if (Write(second) != again) Fail("writing the same entries twice gives other bytes");

  // The overview reads the same entries: it refuses exactly the streams the reader does.
  uint64_t start = 0;
  for (size_t i = 0; i < 8 && i < size; ++i) start |= uint64_t(data[i]) << (8 * i);
  try {
    (void)OverviewOf(input, start);
    if (faulted) Fail("the overview takes a stream the reader refuses");
  } catch (const EReplayStream&) {
    if (!faulted) Fail("the overview refuses a stream the reader takes");
  } catch (const std::exception& e) {
    Fail("the overview raises an exception other than EReplayStream:", e.what());
  }
  return 0;
}
