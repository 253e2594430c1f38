// The help box with the plug-in's four controls.
#include "host/natives.h"
#include "host/plugin.h"

namespace {

struct HelpRow {
    const ControlId* control;
    const char* format;
};

// "jamyfafi" is a game label made of several substrings in a row, so the four
// lines go in as four components; "STRING" would take only one.
void DisplayHelpLines() {
    BEGIN_TEXT_COMMAND_DISPLAY_HELP("jamyfafi");
    for (const std::string& line : plugin.helpLines) {
        ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(line.c_str());
    }
    END_TEXT_COMMAND_DISPLAY_HELP(0, false, false, 5000);
}

}  // namespace

void ShowControlsHelp() {
    // Built once: the box always shows the controls as they stood when bombing
    // mode first opened.
    if (plugin.helpLines.empty()) {
        // "chnage" is the word players have always seen in the box; keep it.
        const HelpRow rows[] = {
            {&plugin.controlChangeBombModel, "~%s~ change bomb model~n~"},
            {&plugin.controlChangeCamera, "~%s~ chnage camera mode~n~"},
            {&plugin.controlReturnToGameCamera, "~%s~ return to game camera~n~"},
            {&plugin.controlToggleBombing, "~%s~ toggle bombing mode~n~"},
        };
        std::vector<std::string> lines;
        for (const HelpRow& row : rows) {
            std::string name = DescribeControl(*row.control);
            lines.emplace_back(FormatToBuffer(row.format, name.c_str()));
        }
        plugin.helpLines = std::move(lines);
    }
    DisplayHelpLines();
}
