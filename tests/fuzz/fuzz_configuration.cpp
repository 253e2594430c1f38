// Any bytes as Skyhatch.ini. The plug-in's reader is hand-written, so it is
// held against the standard library's own integer extraction, `in >> value`
// once per position with the C++11 rules: no digits stores 0, out of range
// stores the nearest limit, and a stream that has failed or met the end stores
// nothing. The four fields and the four log lines must match it exactly.
// A byte-order mark at the very start says how the text is stored; the
// extraction is given that text, in which a character outside ASCII stands
// as a byte that is no digit, sign or white space.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host/plugin.h"
#include "tests/fuzz/scratch.h"

namespace {

std::string Printable(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

// The file's text as one byte a character: a UTF-8 mark dropped, UTF-16 taken
// two bytes at a time (an odd last byte is no character).
std::string TextOf(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (!little && bytes.compare(0, 2, "\xFE\xFF") != 0) return bytes;
    std::string text;
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const unsigned char first = static_cast<unsigned char>(bytes[at]);
        const unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
        const unsigned character = little ? first + 256u * second : 256u * first + second;
        text += character < 0x80 ? static_cast<char>(character) : '?';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream("Skyhatch.ini", std::ios::binary | std::ios::trunc) << bytes;

    int32_t expected[4] = {0, 0, 0, 0};
    std::istringstream in(TextOf(bytes));
    for (int32_t& value : expected) in >> value;

    if (logStream.is_open()) logStream.close();
    logStream.clear();
    OpenLog();
    ReadConfiguration();

    const int32_t read[4] = {plugin.controlToggleBombing, plugin.controlChangeCamera,
                             plugin.controlChangeBombModel, plugin.controlReturnToGameCamera};
    const char* const formats[4] = {"control toggle bombing %d\n", "control change camera %d\n",
                                    "control change bomb model %d\n",
                                    "control return to game camera %d\n"};
    std::string expectedLog;
    for (int i = 0; i < 4; ++i) {
        char line[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(line, sizeof line, formats[i], expected[i]);
#pragma GCC diagnostic pop
        expectedLog += line;
    }
    const std::string log = fuzz::ReadWholeFile("Skyhatch.log");

    bool same = log == expectedLog;
    for (int i = 0; i < 4; ++i) same = same && read[i] == expected[i];
    if (!same) {
        std::fprintf(stderr, "file \"%s\"\nplug-in read %d %d %d %d, the standard library %d %d %d %d\n"
                     "log:\n%s\nexpected log:\n%s", Printable(bytes).c_str(), read[0], read[1],
                     read[2], read[3], expected[0], expected[1], expected[2], expected[3],
                     log.c_str(), expectedLog.c_str());
        std::abort();
    }
    return 0;
}
