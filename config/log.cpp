// Skyhatch.log and the one buffer every formatted line goes through.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/plugin.h"

std::ofstream logStream;

void OpenLog() {
    // The host restarts scripts when the game reloads. Reopening would fail on
    // the open stream and silence the log for the rest of the game, so a
    // second start-up keeps appending to the file it already has.
    if (logStream.is_open()) {
        logStream.clear();
        return;
    }
    logStream.open("Skyhatch.log", std::ios::out | std::ios::trunc);
}

void LogLine(const char* text) {
    if (!logStream.good()) return;
    logStream.write(text, static_cast<std::streamsize>(std::strlen(text)));
    logStream.put('\n');
    logStream.flush();
}

const char* FormatToBuffer(const char* format, ...) {
    // Every formatting replaces the block, so the previous text, and any
    // pointer to it, is gone: callers use the returned text before formatting
    // again. The last block lives until the process ends.
    delete[] plugin.formatBuffer;
    plugin.formatBuffer = new char[kFormatBufferSize];

    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(plugin.formatBuffer, kFormatBufferSize, format, args);
    va_end(args);

    // A text that does not fit is dropped whole rather than cut short.
    if (length < 0 || length >= kFormatBufferSize) plugin.formatBuffer[0] = '\0';
    return plugin.formatBuffer;
}

void LogFormatted(const char* format, int32_t value) {
    LogLine(FormatToBuffer(format, value));
}
