// A front end's flight record: the trace as it goes, the picture's calls kept.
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
    if (trace.is_open()) {
        world.onCall = [this](const CallRecord& call) { trace << DescribeCall(call) << '\n'; };
    }
    // Where the track line will be thinned to what its pixels can show: a
    // keeper that knows the picture's scale takes the place of this filter.
    if (forPicture) {
        world.keepCall = SortiePictureReads;
    } else {
        world.keepCall = [](const CallRecord&) { return false; };
    }
    world.keepWaits = keepWaits;
}

bool SortieRecord::End() {
    world.onCall = nullptr;
    if (!trace.is_open()) return true;
    trace.close();
    return !trace.fail();
}

bool WriteSortiePicture(const std::filesystem::path& path) {
    std::ofstream picture(path, std::ios::binary | std::ios::trunc);
    picture << RenderSortieSvg(world);
    picture.close();
    return !picture.fail();
}

void PrintSortieReport(std::ostream& out, const std::string& platformName, const std::string& log,
                       const std::string& between, const std::vector<std::string>& fileLines) {
    PrintFlightLog(out, platformName, log);
    out << between;
    PrintFlightSummary(out, fileLines);
}

}  // namespace sim
