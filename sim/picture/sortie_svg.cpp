// The picture's stages in order: figure, layout, drawing, labels, SVG.
#include "sim/picture/sortie_svg.h"

#include "sim/picture/drawing.h"

namespace sim {

std::string RenderSortieSvg(const SortieFigure& figure) {
    const SortieLayout layout = LayOutSortieFigure(figure);
    const picture::Scene scene = picture::DrawSortie(figure, layout);
    picture::SvgDocument document;
    document.width = layout.width;
    document.height = layout.height;
    document.title = "Skyhatch sortie: top and side view from the recorded native calls";
    document.styleSheet = picture::StyleSheet();
    document.elements = scene.PlaceLabels();
    return picture::WriteSvg(document);
}

std::string RenderSortieSvg(const World& game) { return RenderSortieSvg(ExtractSortieFigure(game)); }

std::string RenderSortieSvg(const SortieFigureRecorder& recorder, const World& game) {
    return RenderSortieSvg(ExtractSortieFigure(recorder, game));
}

}  // namespace sim
