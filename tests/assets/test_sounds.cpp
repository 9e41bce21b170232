// Checks the six sound effects in assets/sounds/: RIFF WAVE, PCM,
// mono, 11025 Hz, 8-bit unsigned, canonical 44-byte header, the exact sample
// byte count of each recording, a pad byte after an odd-sized data chunk,
// silence at both ends, no clipping and an even loudness across the six.
//
// The files are made by tools/sfx/make_sounds.py.  ASSETS_DIR is the absolute
// path of the assets folder, defined by the build.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#ifndef ASSETS_DIR
#error "ASSETS_DIR must be defined as the absolute path of the assets folder"
#endif

namespace {

struct TSoundSpec {
  const char* Name;
  std::uint32_t Samples;
};

// gtest prints the parameter of a failing test with this.
void PrintTo(const TSoundSpec& s, std::ostream* os) { *os << s.Name; }

// The bytes of samples of each recording.
const TSoundSpec kSounds[] = {
    {"SCHALTER1", 3640}, {"SCHALTER2", 2651}, {"INCOMING", 22431},
    {"XTRA", 7167},      {"RECO", 4265},      {"POINT", 481},
};

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

std::string PathOf(const TSoundSpec& s) {
  return std::string(ASSETS_DIR "/sounds/") + s.Name + ".wav";
}

// The samples of a file that has passed the header test.
std::vector<int> SamplesOf(const TSoundSpec& s) {
  const auto b = ReadBytes(PathOf(s));
  std::vector<int> out;
  if (b.size() < 44 + s.Samples) return out;
  for (std::uint32_t i = 0; i < s.Samples; ++i) out.push_back(b[44 + i]);
  return out;
}

// Largest RMS over any 30 ms window, on a scale where full swing is 1.
double LoudestWindowRms(const std::vector<int>& x) {
  constexpr std::size_t kWindow = 330;  // 30 ms at 11025 Hz
  double acc = 0.0, best = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double v = (x[i] - 128) / 128.0;
    acc += v * v;
    if (i >= kWindow) {
      const double o = (x[i - kWindow] - 128) / 128.0;
      acc -= o * o;
    }
    if (acc > best) best = acc;
  }
  return std::sqrt(best / double(x.size() < kWindow ? x.size() : kWindow));
}

class SoundFile : public ::testing::TestWithParam<TSoundSpec> {};

TEST_P(SoundFile, HasCanonicalHeaderAndExactDataSize) {
  const TSoundSpec s = GetParam();
  const auto b = ReadBytes(PathOf(s));
  ASSERT_FALSE(b.empty()) << "cannot read " << PathOf(s);
  const std::uint32_t pad = s.Samples & 1u;
  ASSERT_EQ(b.size(), 44u + s.Samples + pad) << s.Name;

  EXPECT_EQ(Tag(b, 0), "RIFF");
  EXPECT_EQ(Le32(b, 4), 36u + s.Samples + pad) << "RIFF size counts the pad byte";
  EXPECT_EQ(Tag(b, 8), "WAVE");
  EXPECT_EQ(Tag(b, 12), "fmt ");
  EXPECT_EQ(Le32(b, 16), 16u) << "fmt chunk size";
  EXPECT_EQ(Le16(b, 20), 1u) << "PCM";
  EXPECT_EQ(Le16(b, 22), 1u) << "mono";
  EXPECT_EQ(Le32(b, 24), 11025u) << "sample rate";
  EXPECT_EQ(Le32(b, 28), 11025u) << "byte rate";
  EXPECT_EQ(Le16(b, 32), 1u) << "block align";
  EXPECT_EQ(Le16(b, 34), 8u) << "bits per sample";
  EXPECT_EQ(Tag(b, 36), "data");
  EXPECT_EQ(Le32(b, 40), s.Samples) << "data chunk holds exactly the samples";
  if (pad) {
    EXPECT_EQ(b.back(), 0u) << "pad byte after the odd-sized data chunk";
  }
}

TEST_P(SoundFile, StartsAndEndsInSilence) {
  const TSoundSpec s = GetParam();
  const auto x = SamplesOf(s);
  ASSERT_EQ(x.size(), s.Samples);
  // The effect fades in and out: the first and last samples are the silent
  // value 128 (give or take one step), and over the first and last
  // millisecond (11 samples) the mean distance from 128 stays below 4
  // steps (-30 dB), so starting or cutting off the effect never clicks.
  EXPECT_LE(std::abs(x.front() - 128), 1) << s.Name;
  EXPECT_LE(std::abs(x.back() - 128), 1) << s.Name;
  int head = 0, tail = 0;
  for (std::size_t i = 0; i < 11; ++i) {
    head += std::abs(x[i] - 128);
    tail += std::abs(x[x.size() - 1 - i] - 128);
  }
  EXPECT_LT(head, 4 * 11) << s.Name << " starts too loud";
  EXPECT_LT(tail, 4 * 11) << s.Name << " ends too loud";
}

TEST_P(SoundFile, DoesNotClip) {
  const TSoundSpec s = GetParam();
  const auto x = SamplesOf(s);
  ASSERT_EQ(x.size(), s.Samples);
  for (std::size_t i = 1; i < x.size(); ++i) {
    const bool lowRun = x[i] == 0 && x[i - 1] == 0;
    const bool highRun = x[i] == 255 && x[i - 1] == 255;
    EXPECT_FALSE(lowRun || highRun) << s.Name << " clips at sample " << i;
    if (lowRun || highRun) break;
  }
}

TEST_P(SoundFile, IsNeitherTooQuietNorTooLoud) {
  const TSoundSpec s = GetParam();
  const auto x = SamplesOf(s);
  ASSERT_EQ(x.size(), s.Samples);
  // Even loudness: the loudest 30 ms of every effect lie within a band of
  // about 4 dB (the tool levels them to 0.27 .. 0.33).
  const double r = LoudestWindowRms(x);
  EXPECT_GT(r, 0.22) << s.Name;
  EXPECT_LT(r, 0.36) << s.Name;
}

INSTANTIATE_TEST_SUITE_P(AllSix, SoundFile, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<TSoundSpec>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
