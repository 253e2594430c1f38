// A front end's flight record: the trace as it goes, the picture's marks kept.
#include "sim/sortie_record.h"

#include <ostream>

#include "sim/game/world.h"
#include "sim/picture/sortie_svg.h"

namespace sim {

bool SortieRecord::TraceTo(const std::filesystem::path& path) {
    if (path.empty()) return true;
    trace.open(path, std::ios::binary | std::ios::trunc);
    return trace.is_open();
}

void SortieRecord::Begin(bool forPicture, bool keepWaits) {
    picture = forPicture ? std::make_unique<SortieFigureRecorder>() : nullptr;
    // The game keeps no call: the trace writes each down as it comes, and the
    // picture's recorder keeps only what it can show.
    world.onCall = [this](const CallRecord& call) {
        if (trace.is_open()) trace << DescribeCall(call) << '\n';
        if (picture) picture->Take(call);
    };
    world.keepCall = [](const CallRecord&) { return false; };
    world.keepWaits = keepWaits;
}

bool SortieRecord::End() {
    world.onCall = nullptr;
    if (!trace.is_open()) return true;
    trace.close();
    return !trace.fail();
}

bool SortieRecord::WritePicture(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << (picture ? RenderSortieSvg(*picture, world) : RenderSortieSvg(world));
    file.close();
    return !file.fail();
}

void PrintSortieReport(std::ostream& out, const std::string& platformName, const std::string& log,
                       const std::string& between, const std::vector<std::string>& fileLines) {
    PrintFlightLog(out, platformName, log);
    out << between;
    PrintFlightSummary(out, fileLines);
}

}  // namespace sim
