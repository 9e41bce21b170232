// The .wuzrec container: writing it chunk by chunk, and reading it back with every size
// checked before anything is allocated, so a damaged or hostile file costs a message and
// never a crash or gigabytes of memory.
#include "platform/core/replay/replay_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"

namespace {

constexpr char kMagic[8] = {'W', 'U', 'Z', 'R', 'E', 'C', 0x1A, 0x0A};
constexpr uint8_t kDataChunk = 1;
constexpr uint8_t kEndChunk = 2;
constexpr size_t kChunkFrame = 13;  // kind, compressed length, raw length, CRC

enum : uint8_t {
  kTagProgramVersion = 1,
  kTagSystem = 2,
  kTagStartClock = 3,
  kTagSetting = 4,
  kTagStartFile = 5,
};

// The reader's limits; the writer keeps within them.
constexpr uint32_t kMaxHeader = 4u << 20;
constexpr uint32_t kMaxChunkCompressed = 1u << 20;
constexpr uint32_t kMaxChunkRaw = 16u << 20;
constexpr uint64_t kMaxStream = 512u << 20;
// Deflate can grow incompressible data by a few bytes per 16 KiB block: half a MiB of raw
// data always fits one chunk's compressed limit.
constexpr size_t kWriterPiece = 512u << 10;

void PutU8(std::string& out, uint8_t v) { out += char(v); }
void PutU16(std::string& out, uint16_t v) {
  for (int i = 0; i < 2; ++i) out += char(uint8_t(v >> (8 * i)));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint8_t(v >> (8 * i)));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
}

uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
  return v;
}
uint64_t GetU64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
  return v;
}

// zlib's crc32 takes a null buffer as a request for the initial value, so nothing is
// folded in for no bytes (an empty payload's data() may be null).
uint32_t Crc(uint32_t crc, const char* p, size_t n) {
  if (n == 0) return crc;
  return uint32_t(crc32(uLong(crc), reinterpret_cast<const Bytef*>(p), uInt(n)));
}
uint32_t Crc(const char* p, size_t n) { return Crc(uint32_t(crc32(0L, Z_NULL, 0)), p, n); }

// A header field's length is a u32: a field (and the header) that passes the reader's
// limit is refused here rather than written as a file no program reads.
void PutField(std::string& fields, uint8_t tag, std::string_view value) {
  if (value.size() > kMaxHeader) throw std::length_error("recording header too large");
  PutU8(fields, tag);
  PutU32(fields, uint32_t(value.size()));
  fields.append(value);
}

std::string HeaderFields(const TReplayHeader& h) {
  std::string fields;
  PutField(fields, kTagProgramVersion, h.ProgramVersion);
  PutField(fields, kTagSystem, h.System);
  std::string clock;
  PutU64(clock, h.StartClock);
  PutField(fields, kTagStartClock, clock);
  for (const auto& [name, value] : h.Settings) {
    if (name.size() > kMaxHeader) throw std::length_error("recording header too large");
    std::string v;
    PutU32(v, uint32_t(name.size()));
    v += name;
    v += value;
    PutField(fields, kTagSetting, v);
  }
  for (const TReplayStartFile& f : h.Files) {
    if (f.Name.size() > kMaxHeader) throw std::length_error("recording header too large");
    std::string v;
    PutU8(v, f.Present ? 1 : 0);
    PutU32(v, uint32_t(f.Name.size()));
    v += f.Name;
    if (f.Present) v += f.Bytes;  // an absent file has no contents
    PutField(fields, kTagStartFile, v);
  }
  if (fields.size() > kMaxHeader) throw std::length_error("recording header too large");
  return fields;
}

void PutChunk(std::string& out, uint8_t kind, std::string_view payload, uint32_t raw) {
  std::string frame;
  PutU8(frame, kind);
  PutU32(frame, uint32_t(payload.size()));
  PutU32(frame, raw);
  uint32_t crc = Crc(frame.data(), frame.size());
  crc = Crc(crc, payload.data(), payload.size());
  PutU32(frame, crc);
  out += frame;
  out.append(payload);
}

}  // namespace

// --- Writing ------------------------------------------------------------------------------

struct TReplayWriter::TDeflater {
  z_stream Z{};
  TDeflater() {
    if (deflateInit(&Z, 6) != Z_OK) throw std::bad_alloc();
  }
  ~TDeflater() { deflateEnd(&Z); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The piece deflated up to a sync flush: the bytes so far inflate completely, and the
  // next piece goes on with the same stream (and its window).
  std::string Deflate(std::string_view raw) {
    std::string out;
    char buf[16384];
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    Z.avail_in = uInt(raw.size());
    do {
      Z.next_out = reinterpret_cast<Bytef*>(buf);
      Z.avail_out = sizeof buf;
      const int ret = deflate(&Z, Z_SYNC_FLUSH);
      if (ret != Z_OK && ret != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
      out.append(buf, sizeof buf - Z.avail_out);
    } while (Z.avail_out == 0);
    return out;
  }
};

TReplayWriter::TReplayWriter(const TReplayHeader& header) {
  const std::string fields = HeaderFields(header);
  Out.assign(kMagic, sizeof kMagic);
  const size_t covered = Out.size();
  PutU16(Out, kReplayFormatVersion);
  PutU32(Out, uint32_t(fields.size()));
  Out += fields;
  PutU32(Out, Crc(Out.data() + covered, Out.size() - covered));
  Deflater = std::make_unique<TDeflater>();
}

TReplayWriter::~TReplayWriter() = default;

std::string_view TReplayWriter::AddChunk(std::string_view raw) {
  if (Finished) throw std::logic_error("chunk added to a finished recording");
  if (raw.empty()) return {};
  if (raw.size() > kMaxStream - RawTotal) throw std::length_error("recording too long");
  const size_t start = Out.size();
  for (size_t at = 0; at < raw.size(); at += kWriterPiece) {
    const std::string_view piece = raw.substr(at, kWriterPiece);
    PutChunk(Out, kDataChunk, Deflater->Deflate(piece), uint32_t(piece.size()));
  }
  RawTotal += raw.size();
  return std::string_view(Out).substr(start);
}

std::string_view TReplayWriter::Finish() {
  if (Finished) throw std::logic_error("recording finished twice");
  Finished = true;
  const size_t start = Out.size();
  PutChunk(Out, kEndChunk, {}, 0);
  return std::string_view(Out).substr(start);
}

const std::string& TReplayWriter::Bytes() const { return Out; }

std::string TReplayWriter::CompleteCopy() const {
  std::string copy = Out;
  if (!Finished) PutChunk(copy, kEndChunk, {}, 0);
  return copy;
}

// --- Reading ------------------------------------------------------------------------------

EReplayFile::EReplayFile(TReplayFault fault, const std::string& message)
    : std::runtime_error(message), Fault(fault) {}

namespace {

class TDecoder {
 public:
  TDecoder(std::string_view bytes, const std::string& path) : B(bytes), Path(path) {}
  ~TDecoder() {
    if (InflateReady) inflateEnd(&Z);
  }
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  TReplayContents Decode() {
    // A few bytes of the magic alone are a recording cut off as it began; anything else
    // that does not start with the magic is some other file.
    const size_t lead = std::min(B.size(), sizeof kMagic);
    if (B.empty() || std::memcmp(B.data(), kMagic, lead) != 0)
      Fail(TReplayFault::NotRecording, TrFormat("{1} is not a game recording", {Where()}));
    if (lead < sizeof kMagic) CutShort();
    size_t pos = sizeof kMagic;
    if (B.size() - pos < 2) CutShort();
    const uint16_t version = uint16_t(uint8_t(B[pos]) | uint8_t(B[pos + 1]) << 8);
    if (version == 0)
      Fail(TReplayFault::UnknownVersion,
           TrFormat("{1} has recording format {2} that this program does not know",
                    {Where(), std::to_string(version)}));
    if (version > kReplayFormatVersion)
      Fail(TReplayFault::NewerVersion,
           TrFormat("{1} has recording format {2}; this program reads format {3} and older",
                    {Where(), std::to_string(version), std::to_string(kReplayFormatVersion)}));
    pos += 2;
    if (B.size() - pos < 4) CutShort();
    const uint32_t length = GetU32(B.data() + pos);
    if (length > kMaxHeader)
      BadSize(TrFormat("a header of {1} bytes (at most {2})",
                       {std::to_string(length), std::to_string(kMaxHeader)}));
    pos += 4;
    if (B.size() - pos < size_t(length) + 4) CutShort();
    const uint32_t crc = Crc(B.data() + sizeof kMagic, pos + length - sizeof kMagic);
    if (crc != GetU32(B.data() + pos + length)) Damaged(Tr("a checksum does not match"));
    TReplayContents out;
    ReadFields(B.substr(pos, length), out.Header);
    pos += size_t(length) + 4;
    ReadChunks(pos, out);
    return out;
  }

 private:
  std::string_view B;
  const std::string& Path;
  z_stream Z{};
  bool InflateReady = false;

  std::string Where() const { return FullPath(Path); }
  [[noreturn]] void Fail(TReplayFault fault, const std::string& message) const {
    throw EReplayFile(fault, message);
  }
  [[noreturn]] void CutShort() const {
    Fail(TReplayFault::Truncated, TrFormat("{1} is cut short", {Where()}));
  }
  [[noreturn]] void Damaged(const std::string& what) const {
    Fail(TReplayFault::Damaged, TrFormat("{1} is damaged: {2}", {Where(), what}));
  }
  [[noreturn]] void BadSize(const std::string& what) const {
    Fail(TReplayFault::BadSize,
         TrFormat("{1} holds a size that makes no sense: {2}", {Where(), what}));
  }

  void ReadFields(std::string_view f, TReplayHeader& h) const {
    const char* kField = TrMark("a header field does not fit its length");
    size_t p = 0;
    while (p < f.size()) {
      if (f.size() - p < 5) Damaged(Tr(kField));
      const uint8_t tag = uint8_t(f[p]);
      const uint32_t n = GetU32(f.data() + p + 1);
      p += 5;
      if (f.size() - p < n) Damaged(Tr(kField));
      const std::string_view v = f.substr(p, n);
      p += n;
      switch (tag) {
        case kTagProgramVersion: h.ProgramVersion = v; break;
        case kTagSystem: h.System = v; break;
        case kTagStartClock:
          if (v.size() != 8) Damaged(Tr("the start clock is not 8 bytes long"));
          h.StartClock = GetU64(v.data());
          break;
        case kTagSetting: {
          if (v.size() < 4 || v.size() - 4 < GetU32(v.data())) Damaged(Tr(kField));
          const uint32_t name = GetU32(v.data());
          h.Settings.emplace_back(v.substr(4, name), v.substr(4 + name));
          break;
        }
        case kTagStartFile: {
          if (v.size() < 5 || v.size() - 5 < GetU32(v.data() + 1)) Damaged(Tr(kField));
          const uint8_t present = uint8_t(v[0]);
          const uint32_t name = GetU32(v.data() + 1);
          TReplayStartFile file;
          file.Name = v.substr(5, name);
          file.Present = present == 1;
          file.Bytes = v.substr(5 + name);
          if (present > 1) Damaged(Tr("a start file is marked neither present nor absent"));
          if (!file.Present && !file.Bytes.empty()) Damaged(Tr("an absent start file holds bytes"));
          h.Files.push_back(std::move(file));
          break;
        }
        default: break;  // a field of a later program: not ours to read
      }
    }
  }

  // A file that ends inside a chunk ends there: what it holds before it plays. Only what
  // can be checked of the chunk's frame before its end is, so damage before the cut is
  // still named.
  void ReadChunks(size_t pos, TReplayContents& out) {
    while (pos < B.size()) {
      if (out.Complete) Damaged(Tr("something follows the end of the recording"));
      const size_t start = pos;
      if (B.size() - pos < kChunkFrame) {
        out.CutAfter = start;
        return;
      }
      const char* frame = B.data() + pos;
      const uint8_t kind = uint8_t(frame[0]);
      const uint32_t compressed = GetU32(frame + 1);
      const uint32_t raw = GetU32(frame + 5);
      if (kind != kDataChunk && kind != kEndChunk)
        Damaged(TrFormat("a chunk of unknown kind {1}", {std::to_string(kind)}));
      if (compressed > kMaxChunkCompressed)
        BadSize(TrFormat("a chunk of {1} compressed bytes (at most {2})",
                         {std::to_string(compressed), std::to_string(kMaxChunkCompressed)}));
      if (raw > kMaxChunkRaw)
        BadSize(TrFormat("a chunk of {1} bytes (at most {2})",
                         {std::to_string(raw), std::to_string(kMaxChunkRaw)}));
      pos += kChunkFrame;
      if (B.size() - pos < compressed) {
        out.CutAfter = start;
        return;
      }
      const std::string_view payload = B.substr(pos, compressed);
      pos += compressed;
      if (Crc(Crc(frame, 9), payload.data(), payload.size()) != GetU32(frame + 9))
        Damaged(Tr("a checksum does not match"));
      if (kind == kEndChunk) {
        if (compressed != 0 || raw != 0) Damaged(Tr("the end chunk holds data"));
        out.Complete = true;
        continue;
      }
      if (raw > kMaxStream - out.Stream.size())
        BadSize(TrFormat("more than {1} bytes of recording in all", {std::to_string(kMaxStream)}));
      Inflate(payload, raw, out.Stream);
    }
  }

  // The chunk's payload goes on the one zlib stream of all data chunks and must give
  // exactly raw bytes. Output is taken in small steps, so a chunk that claims more than
  // it holds never makes the reader allocate what it claims.
  void Inflate(std::string_view payload, uint32_t raw, std::string& stream) {
    if (!InflateReady) {
      if (inflateInit(&Z) != Z_OK) throw std::bad_alloc();
      InflateReady = true;
    }
    const char* kBroken = TrMark("the compressed data is broken");
    const char* kSize = TrMark("a chunk's data does not have the size it declares");
    unsigned char buf[16384];
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    Z.avail_in = uInt(payload.size());
    size_t produced = 0;
    for (;;) {
      Z.next_out = buf;
      Z.avail_out = sizeof buf;
      const uInt before = Z.avail_in;
      const int ret = inflate(&Z, Z_NO_FLUSH);
      const size_t got = sizeof buf - Z.avail_out;
      if (got > raw - produced) Damaged(Tr(kSize));
      stream.append(reinterpret_cast<const char*>(buf), got);
      produced += got;
      if (ret == Z_STREAM_END) Damaged(Tr("the compressed data ends before the recording does"));
      if (ret == Z_MEM_ERROR) throw std::bad_alloc();
      if (ret != Z_OK && ret != Z_BUF_ERROR) Damaged(Tr(kBroken));
      // All input taken and room left over: everything it holds is out.
      if (Z.avail_in == 0 && Z.avail_out != 0) break;
      if (got == 0 && Z.avail_in == before) Damaged(Tr(kBroken));  // no way forward
    }
    if (produced != raw) Damaged(Tr(kSize));
  }
};

}  // namespace

TReplayContents DecodeReplay(std::string_view bytes, const std::string& path) {
  return TDecoder(bytes, path).Decode();
}
