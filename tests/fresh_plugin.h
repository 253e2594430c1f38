// The plug-in's process-wide objects as they are right after its library is
// loaded, for the test fixture and the fuzz targets that start it afresh.
#pragma once

#include "host/plugin.h"

inline void ResetPluginToLoaded() {
    delete[] plugin.formatBuffer;
    plugin = PluginState{};
    if (logStream.is_open()) logStream.close();
    logStream.clear();
}
