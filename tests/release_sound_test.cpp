// Checks the release sound generated at build time: the exact WAV layout the
// plug-in ships, a clean signal, and byte-for-byte reproducibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = 144222;
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kRate = 44100;
constexpr double kFullScale = 32767.0;

// A file that cannot be opened gives an empty vector. The size assertions in the first two tests
// stop there, before anything is indexed.
std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number from its top byte down: 44 AC 00 00 in hex gives 0xAC44, or 44100.
// Nothing checks the bounds, so the caller must know that the buffer reaches at + width.
std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

std::vector<int> samples(const std::vector<unsigned char>& b) {
    std::vector<int> s;
    for (std::size_t i = kHeaderBytes; i + 1 < b.size(); i += 2) {
        // The two bytes join as an unsigned value, and the upper half is then moved below zero: FF
        // FF is 65535 and becomes -1.
        const int v = b[i] | (b[i + 1] << 8);
        s.push_back(v >= 32768 ? v - 65536 : v);
    }
    return s;
}

// The range is half open. Working in int keeps the magnitude of -32768 representable, which a
// 16-bit type could not do.
int max_abs(const std::vector<int>& s, std::size_t from, std::size_t to) {
    int m = 0;
    for (std::size_t i = from; i < to; ++i) m = std::max(m, std::abs(s[i]));
    return m;
}

TEST(ReleaseSound, HeaderIsCanonicalMono16BitPcm) {
    const auto b = read_file(SKYHATCH_RELEASE_SOUND_WAV);
    ASSERT_EQ(b.size(), kFileBytes);

    struct Tag { std::size_t offset; const char* text; };
    // Each tag is exactly four characters, so the space that ends "fmt " is part of the
    // comparison.
    for (const Tag& t : {Tag{0, "RIFF"}, Tag{8, "WAVE"}, Tag{12, "fmt "},
                         Tag{36, "data"}}) {
        EXPECT_EQ(std::string(b.begin() + t.offset, b.begin() + t.offset + 4),
                  t.text)
            << "at offset " << t.offset;
    }

    struct Field { std::size_t offset; int width; std::uint32_t value; };
    const Field fields[] = {
        {4, 4, 144214},  // RIFF size: file minus the first 8 bytes
        {16, 4, 16},     // fmt chunk size
        {20, 2, 1},      // PCM
        {22, 2, 1},      // mono
        {24, 4, 44100},  // sample rate
        {28, 4, 88200},  // byte rate
        {32, 2, 2},      // block align
        {34, 2, 16},     // bits per sample
        {40, 4, 144178}, // data size
    };
    for (const Field& f : fields)
        EXPECT_EQ(le(b, f.offset, f.width), f.value) << "at offset " << f.offset;
}

TEST(ReleaseSound, SignalIsCleanAndEndsInSilence) {
    const auto s = samples(read_file(SKYHATCH_RELEASE_SOUND_WAV));
    ASSERT_EQ(s.size(), 72089u);
    const std::size_t n = s.size(), ms10 = kRate / 100;

    const int peak = max_abs(s, 0, n);
    EXPECT_LT(peak, 0.85 * kFullScale);
    EXPECT_GT(peak, 0.5 * kFullScale) << "too quiet to be heard in game";
    // Counts -32767 as well as -32768, so a clip that is symmetric around zero is caught on both
    // sides.
    EXPECT_EQ(std::count_if(s.begin(), s.end(),
                            [](int v) { return v >= 32767 || v <= -32767; }),
              0)
        << "clipped samples";

    // The whoosh must still carry energy well after the clunk has died away.
    double energy = 0.0;
    const std::size_t from = kRate / 5, to = kRate / 2;
    // Samples 8820 to 22049, from 0.2 to 0.5 seconds. Comparing the mean square with a squared
    // threshold avoids the root: the RMS level must exceed about 983.
    for (std::size_t i = from; i < to; ++i) energy += double(s[i]) * s[i];
    EXPECT_GT(energy / double(to - from), (0.03 * kFullScale) * (0.03 * kFullScale));

    // The tail fades out instead of being cut off.
    EXPECT_EQ(s.back(), 0);
    // The peaks of the last three 10 ms windows, 441 samples each. The last comparison is strict,
    // so a tail that is already all zeros fails too.
    const int last = max_abs(s, n - ms10, n);
    const int middle = max_abs(s, n - 2 * ms10, n - ms10);
    const int first = max_abs(s, n - 3 * ms10, n - 2 * ms10);
    EXPECT_LT(last, middle);
    EXPECT_LE(middle, first);

    double sum = 0.0;
    for (int v : s) sum += v;
    // The mean may stray from zero by about 6.5 sample steps at most.
    EXPECT_LT(std::abs(sum / double(n)), 0.0002 * kFullScale) << "DC offset";
}

TEST(ReleaseSound, GeneratorIsDeterministic) {
    namespace fs = std::filesystem;
    // The random number in the name keeps test runs that share the temp directory from writing
    // over each other's output.
    const fs::path out = fs::temp_directory_path() /
        ("skyhatch_release_sound_" + std::to_string(std::random_device{}()) + ".wav");
    std::string cmd = std::string("\"") + SKYHATCH_SOUND_TOOL + "\" \"" +
                      out.string() + "\"";
#ifdef _WIN32
    cmd = "\"" + cmd + "\"";  // cmd.exe strips one outer pair of quotes
#endif
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto again = read_file(out.string());
    // With an error code remove does not throw, so a leftover temp file cannot fail the test.
    std::error_code ec;
    fs::remove(out, ec);
    EXPECT_TRUE(again == read_file(SKYHATCH_RELEASE_SOUND_WAV))
        << "rerunning the generator produced different bytes";
}

}  // namespace
