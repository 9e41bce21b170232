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

struct SoundSpec {
    const char* name;
    std::uint32_t samples;
};

// gtest prints the parameter of a failing test with this.
void PrintTo(const SoundSpec& s, std::ostream* os) { *os << s.name; }

// The bytes of samples of each recording.
const SoundSpec kSounds[] = {
    {"SCHALTER1", 3640}, {"SCHALTER2", 2651}, {"INCOMING", 22431},
    {"XTRA", 7167},      {"RECO", 4265},      {"POINT", 481},
};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
           (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

std::string pathOf(const SoundSpec& s) {
    return std::string(ASSETS_DIR "/sounds/") + s.name + ".wav";
}

// The samples of a file that has passed the header test.
std::vector<int> samplesOf(const SoundSpec& s) {
    const auto b = readFile(pathOf(s));
    std::vector<int> out;
    if (b.size() < 44 + s.samples) return out;
    for (std::uint32_t i = 0; i < s.samples; ++i) out.push_back(b[44 + i]);
    return out;
}

// Largest RMS over any 30 ms window, on a scale where full swing is 1.
double loudestWindowRms(const std::vector<int>& x) {
    const std::size_t w = 330;  // 30 ms at 11025 Hz
    double acc = 0.0, best = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = (x[i] - 128) / 128.0;
        acc += v * v;
        if (i >= w) {
            const double o = (x[i - w] - 128) / 128.0;
            acc -= o * o;
        }
        if (acc > best) best = acc;
    }
    return std::sqrt(best / double(x.size() < w ? x.size() : w));
}

class SoundFile : public ::testing::TestWithParam<SoundSpec> {};

TEST_P(SoundFile, HasCanonicalHeaderAndExactDataSize) {
    const SoundSpec s = GetParam();
    const auto b = readFile(pathOf(s));
    ASSERT_FALSE(b.empty()) << "cannot read " << pathOf(s);
    const std::uint32_t pad = s.samples & 1u;
    ASSERT_EQ(b.size(), 44u + s.samples + pad) << s.name;

    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le32(b, 4), 36u + s.samples + pad) << "RIFF size counts the pad byte";
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le32(b, 16), 16u) << "fmt chunk size";
    EXPECT_EQ(le16(b, 20), 1u) << "PCM";
    EXPECT_EQ(le16(b, 22), 1u) << "mono";
    EXPECT_EQ(le32(b, 24), 11025u) << "sample rate";
    EXPECT_EQ(le32(b, 28), 11025u) << "byte rate";
    EXPECT_EQ(le16(b, 32), 1u) << "block align";
    EXPECT_EQ(le16(b, 34), 8u) << "bits per sample";
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le32(b, 40), s.samples) << "data chunk holds exactly the samples";
    if (pad) {
        EXPECT_EQ(b.back(), 0u) << "pad byte after the odd-sized data chunk";
    }
}

TEST_P(SoundFile, StartsAndEndsInSilence) {
    const SoundSpec s = GetParam();
    const auto x = samplesOf(s);
    ASSERT_EQ(x.size(), s.samples);
    // The effect fades in and out: the first and last samples are the silent
    // value 128 (give or take one step), and over the first and last
    // millisecond (11 samples) the mean distance from 128 stays below 4
    // steps (-30 dB), so starting or cutting off the effect never clicks.
    EXPECT_LE(std::abs(x.front() - 128), 1) << s.name;
    EXPECT_LE(std::abs(x.back() - 128), 1) << s.name;
    int head = 0, tail = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        head += std::abs(x[i] - 128);
        tail += std::abs(x[x.size() - 1 - i] - 128);
    }
    EXPECT_LT(head, 4 * 11) << s.name << " starts too loud";
    EXPECT_LT(tail, 4 * 11) << s.name << " ends too loud";
}

TEST_P(SoundFile, DoesNotClip) {
    const SoundSpec s = GetParam();
    const auto x = samplesOf(s);
    ASSERT_EQ(x.size(), s.samples);
    for (std::size_t i = 1; i < x.size(); ++i) {
        const bool lowRun = x[i] == 0 && x[i - 1] == 0;
        const bool highRun = x[i] == 255 && x[i - 1] == 255;
        EXPECT_FALSE(lowRun || highRun) << s.name << " clips at sample " << i;
        if (lowRun || highRun) break;
    }
}

TEST_P(SoundFile, IsNeitherTooQuietNorTooLoud) {
    const SoundSpec s = GetParam();
    const auto x = samplesOf(s);
    ASSERT_EQ(x.size(), s.samples);
    // Even loudness: the loudest 30 ms of every effect lie within a band of
    // about 4 dB (the tool levels them to 0.27 .. 0.33).
    const double r = loudestWindowRms(x);
    EXPECT_GT(r, 0.22) << s.name;
    EXPECT_LT(r, 0.36) << s.name;
}

INSTANTIATE_TEST_SUITE_P(AllSix, SoundFile, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<SoundSpec>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
