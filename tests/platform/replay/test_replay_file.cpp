// The recordings' container: what the writer makes the reader gives back, a recording cut
// off by a crash still reads up to its last whole chunk, and every kind of damage is named
// by its fault in one line.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/core/system/files.h"
#include "platform/core/system/messages.h"
#include "platform/core/replay/replay_file.h"

namespace {

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320), written out here so the
// test checks the file against the documented checksum, not against the same library.
uint32_t Crc32(std::string_view s) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
  return v;
}
void PutU32At(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  PutU32At(s, 0, v);
  return s;
}
std::string Field(uint8_t tag, const std::string& value) {
  return std::string(1, char(tag)) + U32(uint32_t(value.size())) + value;
}
std::string Chunk(uint8_t kind, const std::string& payload, uint32_t raw) {
  std::string frame = std::string(1, char(kind)) + U32(uint32_t(payload.size())) + U32(raw);
  return frame + U32(Crc32(frame + payload)) + payload;
}

// Where the parts of a file lie, found by the documented layout.
struct TLayout {
  size_t HeaderLength = 0;     // H
  size_t HeaderEnd = 0;        // the first chunk's frame
  std::vector<size_t> Chunks;  // each chunk's frame
};
TLayout LayoutOf(const std::string& file) {
  TLayout l;
  l.HeaderLength = U32At(file, 10);
  l.HeaderEnd = 14 + l.HeaderLength + 4;
  for (size_t at = l.HeaderEnd; at + 13 <= file.size(); at += 13 + U32At(file, at + 1))
    l.Chunks.push_back(at);
  return l;
}
// The chunk's CRC made right again after a change to its frame or payload.
void Reseal(std::string& file, size_t chunk) {
  const uint32_t c = U32At(file, chunk + 1);
  PutU32At(file, chunk + 9, Crc32(file.substr(chunk, 9) + file.substr(chunk + 13, c)));
}
// The file with other header fields, its length and CRC made right.
std::string WithFields(const std::string& file, const std::string& fields) {
  const TLayout l = LayoutOf(file);
  std::string covered = file.substr(8, 2) + U32(uint32_t(fields.size())) + fields;
  return file.substr(0, 8) + covered + U32(Crc32(covered)) + file.substr(l.HeaderEnd);
}

TReplayHeader SampleHeader() {
  TReplayHeader h;
  h.ProgramVersion = "1.4.0";
  h.System = "linux";
  h.StartClock = 0x0123456789ABCDEFull;
  h.Settings = {{"difficulty", "3"}, {"name \xC3\xA4", std::string("\0\x01\xFF", 3)}, {"", ""}};
  std::string table;
  for (int i = 0; i < 200; ++i) table += char(uint8_t(i * 7));
  h.Files = {{"HIGHSCORE.DAT", true, table}, {"CONFIG.DAT", false, ""}, {"EMPTY.DAT", true, ""}};
  return h;
}

void ExpectSameHeader(const TReplayHeader& a, const TReplayHeader& b) {
  EXPECT_EQ(a.ProgramVersion, b.ProgramVersion);
  EXPECT_EQ(a.System, b.System);
  EXPECT_EQ(a.StartClock, b.StartClock);
  EXPECT_EQ(a.Settings, b.Settings);
  ASSERT_EQ(a.Files.size(), b.Files.size());
  for (size_t i = 0; i < a.Files.size(); ++i) {
    EXPECT_EQ(a.Files[i].Name, b.Files[i].Name);
    EXPECT_EQ(a.Files[i].Present, b.Files[i].Present);
    EXPECT_EQ(a.Files[i].Bytes, b.Files[i].Bytes);
  }
}

// Data that deflate cannot shrink, so a chunk's compressed size stays near its raw size.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  return s;
}

TEST(ReplayFile, WhatIsWrittenReadsBack) {
  const TReplayHeader header = SampleHeader();
  TReplayWriter w(header);
  const std::string atStart = w.Bytes();
  EXPECT_EQ(atStart.substr(0, 10), std::string("WUZREC\x1A\n\x01\x00", 10));
  const TReplayContents bare = DecodeReplay(atStart, "r.wuzrec");
  ExpectSameHeader(bare.Header, header);
  EXPECT_EQ(bare.Stream, "");
  EXPECT_FALSE(bare.Complete);

  // Each call returns exactly what it appended; an empty chunk adds nothing.
  const std::vector<std::string> parts = {"first moves", "", std::string(3 << 20, 'a'),
                                          Noise(1500 << 10), "last"};
  std::string stream, appended = atStart;
  std::string cutAfterSecond;
  for (const std::string& p : parts) {
    const size_t before = w.Bytes().size();
    const std::string added(w.AddChunk(p));
    EXPECT_EQ(w.Bytes().substr(before), added);
    if (p.empty()) {
      EXPECT_EQ(added, "");
    }
    appended += added;
    stream += p;
    if (p.size() == (3u << 20)) cutAfterSecond = w.Bytes();
  }
  EXPECT_EQ(appended, w.Bytes());

  // A copy that is complete in itself, while the writer goes on.
  const std::string copy = w.CompleteCopy();
  const TReplayContents whole = DecodeReplay(copy, "r.wuzrec");
  EXPECT_TRUE(whole.Complete);
  EXPECT_EQ(whole.Stream, stream);
  w.AddChunk("after the copy");
  stream += "after the copy";

  // What a killed program leaves: the file up to a chunk's end.
  const TReplayContents cut = DecodeReplay(cutAfterSecond, "r.wuzrec");
  EXPECT_FALSE(cut.Complete);
  EXPECT_EQ(cut.Stream, "first moves" + std::string(3 << 20, 'a'));
  ExpectSameHeader(cut.Header, header);

  const std::string end(w.Finish());
  EXPECT_EQ(end, Chunk(2, "", 0));
  EXPECT_EQ(w.CompleteCopy(), w.Bytes());
  const TReplayContents done = DecodeReplay(w.Bytes(), "r.wuzrec");
  EXPECT_TRUE(done.Complete);
  EXPECT_EQ(done.Stream, stream);
  ExpectSameHeader(done.Header, header);
  EXPECT_THROW(w.AddChunk("more"), std::logic_error);
  EXPECT_THROW(w.AddChunk(""), std::logic_error);
  EXPECT_THROW(w.Finish(), std::logic_error);
}

// The bytes follow the documented layout: the header's fields in order, every chunk within
// the reader's limits, its CRC over its frame and payload, and its payload ending on a sync
// flush so that everything before it inflates.
TEST(ReplayFile, BytesFollowTheLayout) {
  TReplayHeader h;
  h.ProgramVersion = "1.4.0";
  h.System = "windows";
  h.StartClock = 258;
  h.Settings = {{"mode", "2"}};
  h.Files = {{"A", false, ""}};
  TReplayWriter w(h);
  w.AddChunk("abc");
  w.AddChunk(Noise(2 << 20));  // more than one chunk can hold
  w.Finish();
  const std::string& f = w.Bytes();
  const std::string fields =
      Field(1, "1.4.0") + Field(2, "windows") + Field(3, std::string("\x02\x01\0\0\0\0\0\0", 8)) +
      Field(4, U32(4) + "mode2") + Field(5, std::string(1, '\0') + U32(1) + "A");
  ASSERT_EQ(f.substr(0, 14),
            std::string("WUZREC\x1A\n\x01\x00", 10) + U32(uint32_t(fields.size())));
  EXPECT_EQ(f.substr(14, fields.size()), fields);
  EXPECT_EQ(U32At(f, 14 + fields.size()), Crc32(f.substr(8, 6 + fields.size())));

  const TLayout l = LayoutOf(f);
  ASSERT_GE(l.Chunks.size(), 4u);
  uint64_t raw = 0;
  for (size_t i = 0; i < l.Chunks.size(); ++i) {
    const size_t at = l.Chunks[i];
    const uint32_t c = U32At(f, at + 1), r = U32At(f, at + 5);
    SCOPED_TRACE(i);
    EXPECT_EQ(U32At(f, at + 9), Crc32(f.substr(at, 9) + f.substr(at + 13, c)));
    EXPECT_LE(c, 1u << 20);
    if (i + 1 == l.Chunks.size()) {
      EXPECT_EQ(f.substr(at), Chunk(2, "", 0));
      continue;
    }
    EXPECT_EQ(f[at], 1);
    EXPECT_EQ(f.substr(at + 13 + c - 4, 4), std::string("\0\0\xFF\xFF", 4));
    raw += r;
  }
  EXPECT_EQ(uint8_t(f[l.HeaderEnd + 13]), 0x78u);  // one zlib stream, its header first
  EXPECT_EQ(raw, 3u + (2u << 20));
}

// Fields of a later program's format 1 are passed over; what the reader knows stays.
TEST(ReplayFile, UnknownHeaderFieldsAreSkipped) {
  TReplayWriter w(SampleHeader());
  w.AddChunk("moves");
  const std::string good = w.Bytes();
  const TLayout l = LayoutOf(good);
  const std::string fields = good.substr(14, l.HeaderLength);
  const std::string file = WithFields(good, Field(200, "later") + fields + Field(6, ""));
  const TReplayContents c = DecodeReplay(file, "r.wuzrec");
  ExpectSameHeader(c.Header, SampleHeader());
  EXPECT_EQ(c.Stream, "moves");
}

TEST(ReplayFile, HeaderAboveTheReadersLimitIsRefused) {
  TReplayHeader h;
  h.Files = {{"BIG.DAT", true, std::string((4 << 20) + 1, 'x')}};
  EXPECT_THROW(TReplayWriter{h}, std::length_error);
}

TEST(ReplayFile, DamagedFilesAreNamed) {
  TReplayWriter w(SampleHeader());
  w.AddChunk("the first part of the moves, long enough to be cut in the middle");
  w.AddChunk("and a second part");
  w.Finish();
  const std::string good = w.Bytes();
  const TLayout l = LayoutOf(good);
  ASSERT_EQ(l.Chunks.size(), 3u);
  const size_t first = l.Chunks[0], second = l.Chunks[1], end = l.Chunks[2];
  const uint32_t firstC = U32At(good, first + 1);
  const std::string fields = good.substr(14, l.HeaderLength);

  using TDamage = std::function<std::string(std::string)>;
  const auto flip = [](size_t at, uint8_t bits) {
    return [=](std::string f) {
      f[at] = char(f[at] ^ bits);
      return f;
    };
  };
  const auto cut = [](size_t n) { return [=](std::string f) { return f.substr(0, n); }; };
  // A u32 of the file set to v; with a chunk given, that chunk's CRC made right again.
  constexpr size_t kNoChunk = ~size_t(0);
  const auto put32 = [](size_t at, uint32_t v, size_t chunk) {
    return [=](std::string f) {
      PutU32At(f, at, v);
      if (chunk != kNoChunk) Reseal(f, chunk);
      return f;
    };
  };
  // Bits of a chunk's byte flipped, its CRC made right again.
  const auto flipSealed = [](size_t chunk, size_t at, uint8_t bits) {
    return [=](std::string f) {
      f[at] = char(f[at] ^ bits);
      Reseal(f, chunk);
      return f;
    };
  };
  const auto headerFields = [](const std::string& other) {
    return [other](const std::string& f) { return WithFields(f, other); };
  };
  // A zlib stream that ends after its first chunk: "hello" in a final stored block with
  // its Adler-32 (0x062C0215).
  const std::string finished = std::string("\x78\x01\x01\x05\x00\xFA\xFFhello\x06\x2C\x02\x15", 16);

  struct TCase {
    const char* How;
    TDamage Damage;
    TReplayFault Fault;
    const char* Says;
  };
  const TCase cases[] = {
      {"empty", [](std::string) { return std::string(); }, TReplayFault::NotRecording,
       "is not a game recording"},
      {"random text", [](std::string) { return std::string("just some words\nof a text file\n"); },
       TReplayFault::NotRecording, "is not a game recording"},
      {"wrong magic", flip(6, 0x01), TReplayFault::NotRecording, "is not a game recording"},
      {"cut inside the magic", cut(5), TReplayFault::Truncated, "is cut short"},
      {"cut inside the version", cut(9), TReplayFault::Truncated, "is cut short"},
      {"version 0", flip(8, 0x01), TReplayFault::UnknownVersion,
       "has recording format 0 that this program does not know"},
      {"version 2", flip(8, 0x03), TReplayFault::NewerVersion,
       "has recording format 2; this program reads format 1 and older"},
      {"version 257", flip(9, 0x01), TReplayFault::NewerVersion, "format 257"},
      {"cut in the header length", cut(12), TReplayFault::Truncated, "is cut short"},
      {"cut in the header", cut(14 + l.HeaderLength / 2), TReplayFault::Truncated, "is cut short"},
      {"cut in the header's CRC", cut(l.HeaderEnd - 1), TReplayFault::Truncated, "is cut short"},
      {"header CRC flipped", flip(14 + l.HeaderLength, 0x80), TReplayFault::Damaged,
       "is damaged: a checksum does not match"},
      {"header field flipped", flip(20, 0x01), TReplayFault::Damaged, "checksum"},
      {"huge header length", put32(10, 0xFFFFFFFFu, kNoChunk), TReplayFault::BadSize,
       "holds a size that makes no sense: a header of 4294967295 bytes"},
      {"payload byte flipped", flip(first + 13 + firstC / 2, 0x10), TReplayFault::Damaged,
       "a checksum does not match"},
      {"payload byte flipped, the file cut in the next chunk",
       [&](std::string f) {
         f[first + 13 + firstC / 2] ^= 0x10;
         return f.substr(0, second + 20);
       },
       TReplayFault::Damaged, "a checksum does not match"},
      {"bad chunk kind in a frame the file ends in",
       [&](std::string f) {
         f[second] = 7;
         return f.substr(0, second + 13 + 2);
       },
       TReplayFault::Damaged, "unknown kind 7"},
      {"C above 1 MiB in a frame the file ends in",
       [&](std::string f) {
         PutU32At(f, second + 1, (1u << 20) + 1);
         return f.substr(0, second + 13);
       },
       TReplayFault::BadSize, "a chunk of 1048577 compressed bytes"},
      {"chunk frame flipped", flip(second + 5, 0x01), TReplayFault::Damaged, "checksum"},
      {"chunk CRC recomputed over a flipped zlib header", flipSealed(first, first + 13, 0x01),
       TReplayFault::Damaged, "the compressed data is broken"},
      {"chunk CRC recomputed over a flipped payload",
       flipSealed(first, first + 13 + firstC / 2, 0x10), TReplayFault::Damaged, "is damaged: "},
      {"R one too large", put32(first + 5, U32At(good, first + 5) + 1, first),
       TReplayFault::Damaged, "does not have the size it declares"},
      {"R one too small", put32(second + 5, U32At(good, second + 5) - 1, second),
       TReplayFault::Damaged, "does not have the size it declares"},
      {"C above 1 MiB", put32(first + 1, (1u << 20) + 1, kNoChunk), TReplayFault::BadSize,
       "a chunk of 1048577 compressed bytes"},
      {"R above 16 MiB", put32(second + 5, (16u << 20) + 1, kNoChunk), TReplayFault::BadSize,
       "a chunk of 16777217 bytes"},
      {"bad chunk kind", flipSealed(second, second, 0x02), TReplayFault::Damaged, "unknown kind 3"},
      {"end chunk that holds data", put32(end + 5, 4, end), TReplayFault::Damaged,
       "the end chunk holds data"},
      {"a byte after the end chunk", [](std::string f) { return f + "x"; }, TReplayFault::Damaged,
       "something follows the end of the recording"},
      {"a second end chunk", [](std::string f) { return f + Chunk(2, "", 0); },
       TReplayFault::Damaged, "follows the end"},
      {"a data chunk after the end chunk",
       [&](std::string f) { return f + f.substr(second, end - second); }, TReplayFault::Damaged,
       "follows the end"},
      {"zlib stream that ends",
       [&](std::string f) { return f.substr(0, first) + Chunk(1, finished, 5); },
       TReplayFault::Damaged, "the compressed data ends before the recording does"},
      {"start clock of 4 bytes", headerFields(Field(3, "\1\2\3\4") + fields), TReplayFault::Damaged,
       "the start clock is not 8 bytes long"},
      {"field longer than the header", headerFields(fields + "\x01" + U32(10) + "1.4"),
       TReplayFault::Damaged, "a header field does not fit its length"},
      {"field frame cut", headerFields(fields + "\x01\x02"), TReplayFault::Damaged,
       "does not fit its length"},
      {"setting name longer than its field", headerFields(Field(4, U32(9) + "name") + fields),
       TReplayFault::Damaged, "does not fit its length"},
      {"start file name longer than its field",
       headerFields(Field(5, std::string(1, '\1') + U32(3) + "AB")), TReplayFault::Damaged,
       "does not fit its length"},
      {"absent start file with bytes",
       headerFields(Field(5, std::string(1, '\0') + U32(1) + "Abytes")), TReplayFault::Damaged,
       "an absent start file holds bytes"},
      {"start file neither present nor absent",
       headerFields(Field(5, std::string(1, '\2') + U32(1) + "A")), TReplayFault::Damaged,
       "neither present nor absent"},
  };
  const std::string path = "games/last one.wuzrec";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.How);
    const std::string file = c.Damage(good);
    try {
      DecodeReplay(file, path);
      ADD_FAILURE() << "read without complaint";
    } catch (const EReplayFile& e) {
      const std::string what = e.what();
      EXPECT_EQ(int(e.Fault), int(c.Fault)) << what;
      EXPECT_EQ(what.rfind(FullPath(path), 0), 0u) << what;
      EXPECT_NE(what.find(c.Says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

// A file cut anywhere after its header (a partial download, a full disk) reads as far as
// its whole chunks go and says where they end; damage before the cut is still refused
// (above).
TEST(ReplayFile, AFileCutInsideAChunkReadsToItsLastWholeChunk) {
  TReplayWriter w(SampleHeader());
  const std::vector<std::string> parts = {"the first part of the moves", Noise(300 << 10),
                                          "a third part", Noise(900 << 10)};
  for (const std::string& p : parts) w.AddChunk(p);
  w.Finish();
  const std::string good = w.Bytes();
  const TLayout l = LayoutOf(good);
  ASSERT_EQ(l.Chunks.size(), 6u);  // the last part takes two chunks, then the end chunk
  // The stream the chunks before chunk i hold (the last part fills two chunks).
  const std::string before[] = {"",
                                parts[0],
                                parts[0] + parts[1],
                                parts[0] + parts[1] + parts[2],
                                parts[0] + parts[1] + parts[2] + parts[3].substr(0, 512 << 10),
                                parts[0] + parts[1] + parts[2] + parts[3]};
  // Half the file lies inside the first chunk of the last part.
  ASSERT_GT(good.size() / 2, l.Chunks[3] + 13);
  ASSERT_LT(good.size() / 2, l.Chunks[4]);
  const struct {
    const char* how;
    size_t length;
    size_t chunksWhole;  // the chunks before the cut
  } cases[] = {
      {"in the first chunk's frame", l.HeaderEnd + 5, 0},
      {"in the first chunk's payload", l.HeaderEnd + 20, 0},
      {"one byte into the second chunk", l.Chunks[1] + 1, 1},
      {"at half its length", good.size() / 2, 3},
      {"in the last data chunk's payload, one byte short", l.Chunks[5] - 1, 4},
      {"in the end chunk's frame", l.Chunks[5] + 12, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const size_t chunks = c.chunksWhole;
    const TReplayContents cut = DecodeReplay(good.substr(0, c.length), "r.wuzrec");
    EXPECT_FALSE(cut.Complete);
    EXPECT_EQ(cut.CutAfter, chunks == 0 ? l.HeaderEnd : l.Chunks[chunks]);
    EXPECT_EQ(cut.Stream, before[chunks]);
    ExpectSameHeader(cut.Header, SampleHeader());
  }
  // The same chunk's frame claiming more than the file holds is a cut as well.
  std::string claims = good.substr(0, l.Chunks[2]);
  claims += good.substr(l.Chunks[2], 13);
  PutU32At(claims, l.Chunks[2] + 1, 1000);
  EXPECT_EQ(DecodeReplay(claims, "r.wuzrec").CutAfter, l.Chunks[2]);
  // Files that end on a chunk's end are not cut: a killed program's, and a whole one.
  EXPECT_EQ(DecodeReplay(good.substr(0, l.Chunks[3]), "r.wuzrec").CutAfter, 0u);
  EXPECT_EQ(DecodeReplay(good, "r.wuzrec").CutAfter, 0u);
  EXPECT_TRUE(DecodeReplay(good, "r.wuzrec").Complete);
}

#ifndef _WIN32
// Under a German locale the messages come from the German catalogue beside the test.
TEST(ReplayFile, MessagesAreGermanUnderAGermanLocale) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string folder(exe, size_t(n));
  folder = folder.substr(0, folder.rfind('/'));
  if (access((folder + "/locale/de/LC_MESSAGES/mrwuzzel.mo").c_str(), R_OK) != 0)
    GTEST_SKIP() << "the German catalogue is not built beside the tests";
  (void)Tr("");  // binds the catalogue, which takes the locale only once
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  const char* language = std::getenv("LANGUAGE");
  const std::string oldLanguage = language ? language : "";
  if (!std::setlocale(LC_MESSAGES, "de_DE.UTF-8"))
    GTEST_SKIP() << "no German locale here (tools/install-deps.sh generates de_DE.UTF-8)";
  setenv("LANGUAGE", "de", 1);

  TReplayWriter w(SampleHeader());
  w.AddChunk("moves");
  std::string bad = w.Bytes();
  bad[bad.size() - 1] ^= 0x01;
  struct {
    std::string File;
    const char* Says;
  } cases[] = {
      {w.Bytes().substr(0, 20), "/r.wuzrec ist abgeschnitten"},
      {bad, "/r.wuzrec ist beschädigt: eine Prüfsumme stimmt nicht"},
      {"text", "/r.wuzrec ist keine Spielaufzeichnung"},
  };
  for (const auto& c : cases) {
    try {
      DecodeReplay(c.File, "r.wuzrec");
      ADD_FAILURE() << "read without complaint: " << c.Says;
    } catch (const EReplayFile& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }

  if (language)
    setenv("LANGUAGE", oldLanguage.c_str(), 1);
  else
    unsetenv("LANGUAGE");
  std::setlocale(LC_MESSAGES, before.c_str());
}
#endif

}  // namespace
