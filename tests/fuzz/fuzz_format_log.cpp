// Arbitrary texts and numbers through the format buffer and the log, always
// with the plug-in's own formats (the input never becomes a format string).
// Whatever the values, a formatted text is at most 255 characters and
// NUL-terminated inside its 256-byte block, a text that would not fit leaves
// the empty string, and the log file holds exactly the lines written.
//
// Input layout (FuzzedDataProvider): the operation numbers and the numbers are
// taken from the end of the input, the texts from the front, each text ending
// at a backslash followed by any other character.
#include <fuzzer/FuzzedDataProvider.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/plugin.h"
#include "tests/fuzz/scratch.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& got, const std::string& expected) {
    std::fprintf(stderr, "%s\n got      (%zu) \"%s\"\n expected (%zu) \"%s\"\n", what, got.size(),
                 got.c_str(), expected.size(), expected.c_str());
    std::abort();
}

// The same text formatted without a size limit, then held to the 255-character rule.
__attribute__((format(printf, 1, 2))) std::string Reference(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length >= 0 && length < kFormatBufferSize) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

// The block the plug-in formatted into: its text must end inside the block.
std::string CheckBlock(const char* returned) {
    if (returned != plugin.formatBuffer) Fail("FormatToBuffer returned another block", "", "");
    const void* end = std::memchr(plugin.formatBuffer, '\0', kFormatBufferSize);
    if (end == nullptr) Fail("no NUL inside the 256-byte block", "", "");
    return std::string(plugin.formatBuffer);
}

void Expect(const std::string& got, const std::string& expected) {
    if (got != expected) Fail("formatted text differs", got, expected);
}

float AnyFloat(FuzzedDataProvider& input) {
    uint32_t bits = input.ConsumeIntegral<uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

#define FORMAT_AND_CHECK(...) Expect(CheckBlock(FormatToBuffer(__VA_ARGS__)), Reference(__VA_ARGS__))

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (logStream.is_open()) logStream.close();
    logStream.clear();
    OpenLog();

    std::string expectedLog;
    constexpr size_t kLongest = 1024;  // well past the block, to reach the overflow
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
            case 0: {
                std::string label = input.ConsumeRandomLengthString(kLongest);
                FORMAT_AND_CHECK("%s bombs equiped", label.c_str());
                break;
            }
            case 1: {
                std::string name = input.ConsumeRandomLengthString(kLongest);
                int32_t id = input.ConsumeIntegral<int32_t>();
                FORMAT_AND_CHECK("control %d is %s", id, name.c_str());
                break;
            }
            case 2: {
                std::string name = input.ConsumeRandomLengthString(kLongest);
                switch (input.ConsumeIntegralInRange<int>(0, 3)) {
                    case 0: FORMAT_AND_CHECK("~%s~ change bomb model~n~", name.c_str()); break;
                    case 1: FORMAT_AND_CHECK("~%s~ chnage camera mode~n~", name.c_str()); break;
                    case 2: FORMAT_AND_CHECK("~%s~ return to game camera~n~", name.c_str()); break;
                    default: FORMAT_AND_CHECK("~%s~ toggle bombing mode~n~", name.c_str()); break;
                }
                break;
            }
            case 3: {
                double v[7];
                for (double& value : v) value = static_cast<double>(AnyFloat(input));
                FORMAT_AND_CHECK(
                    "matrix rotated { %5.1f, %5.1f, %5.1f } heading %5.1f to { %5.1f, %5.1f, %5.1f }",
                    v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
                break;
            }
            case 4: {
                std::string text = input.ConsumeRandomLengthString(kLongest);
                FORMAT_AND_CHECK("%s", text.c_str());
                break;
            }
            case 5: {
                // A fixed line straight to the log, not through the buffer.
                std::string text = input.ConsumeRandomLengthString(kLongest);
                LogLine(text.c_str());
                expectedLog += std::string(text.c_str()) + "\n";
                continue;
            }
            case 6: {
                int32_t id = input.ConsumeIntegral<int32_t>();
                std::string name = DescribeControl(id);
                if (name.empty()) Fail("DescribeControl gave an empty name", "", "");
                Expect(CheckBlock(plugin.formatBuffer), Reference("control %d is %s", id, name.c_str()));
                expectedLog += plugin.formatBuffer + std::string("\n");
                continue;
            }
            default: {
                static const char* const kControlLines[] = {
                    "control toggle bombing %i", "control change camera %i",
                    "control change bomb model %i", "control return to game camera %i"};
                int32_t value = input.ConsumeIntegral<int32_t>();
                const char* format = kControlLines[input.ConsumeIntegralInRange<int>(0, 3)];
                LogFormatted(format, value);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
                Expect(CheckBlock(plugin.formatBuffer), Reference(format, value));
#pragma GCC diagnostic pop
                expectedLog += plugin.formatBuffer + std::string("\n");
                continue;
            }
        }
        // Every formatted text is written out as its own line, as the plug-in does.
        expectedLog += plugin.formatBuffer + std::string("\n");
        LogLine(plugin.formatBuffer);
    }

    const std::string log = fuzz::ReadWholeFile("Skyhatch.log");
    if (log != expectedLog) Fail("the log file does not hold exactly the lines written", log, expectedLog);
    return 0;
}
