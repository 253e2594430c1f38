// The game's control data, config/game-controls.tsv, as the tests read it:
// the plug-in's name table and the players' Skyhatch-Controls.txt are both
// held to it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ControlData {
    std::string id, name, keyboard, pad;
};

inline std::string ControlDataPath() { return std::string(SKYHATCH_SOURCE_DIR) + "/config/game-controls.tsv"; }

// Comment lines, a header, then one control a line, its cells split by tabs.
inline std::vector<ControlData> ReadControlData() {
    std::ifstream file(ControlDataPath(), std::ios::binary);
    EXPECT_TRUE(file.is_open()) << ControlDataPath();
    std::vector<ControlData> rows;
    bool header = true;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] == '#') continue;
        if (header) {
            EXPECT_EQ(line, "id\tname\tkeyboard\tpad") << "the columns moved";
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        EXPECT_EQ(cells.size(), 4u) << line;
        cells.resize(4);
        rows.push_back({cells[0], cells[1], cells[2], cells[3]});
    }
    return rows;
}
