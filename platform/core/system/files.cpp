// The file services that are the same on every system, over the systems' own calls.
#include "platform/core/system/files.h"

#include <algorithm>
#include <string>

#include "platform/core/system/messages.h"

std::string ReadWholeFile(const std::string& path, uint64_t limit) {
  TRecordReader in(path, 1);  // read with ReadUpTo: the record size does not matter
  auto tooLarge = [&] {
    throw EInOutError(kFileTooLarge,
                      TrFormat("{1}: the file is larger than {2} bytes; it is not read",
                               {FullPath(path), std::to_string(limit)}));
  };
  if (in.Size() > limit) tooLarge();
  // The size is the one the file had when it was opened; a file that grows meanwhile is
  // read to its end, but never past the limit.
  std::string bytes;
  bytes.reserve(size_t(in.Size()));
  char chunk[65536];
  for (;;) {
    const uint64_t room = limit - std::min<uint64_t>(limit, bytes.size());
    // One byte more than may come tells a file that grew past the limit.
    const size_t want = room >= sizeof chunk ? sizeof chunk : size_t(room) + 1;
    const size_t got = in.ReadUpTo(chunk, want);
    if (got == 0) break;
    if (got > room) tooLarge();
    bytes.append(chunk, got);
  }
  return bytes;
}
