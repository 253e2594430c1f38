// The picture's stages in order: figure, layout, drawing, labels, SVG.
#include "sim/picture/sortie_svg.h"

#include "sim/picture/drawing.h"
#include "sim/picture/labels.h"

namespace sim {

namespace picture {

// Turns a figure into SVG text, each stage fed by those before it: the layout comes from the
// figure, the scene from both, the elements from the scene. The page takes its size from the
// layout. The two overloads that take a world extract a figure first, add the file names to it and
// end here.
std::string RenderSortieSvg(const Figure& figure) {
    const Layout layout = LayOutFigure(figure);
    const Scene scene = DrawSortie(figure, layout);
    SvgDocument document;
    document.width = layout.width;
    document.height = layout.height;
    document.title = "Skyhatch sortie: top and side view from the recorded native calls";
    document.styleSheet = StyleSheet();
    document.elements = PlaceLabels(scene);
    return WriteSvg(document);
}

std::string RenderSortieSvg(const World& game, const std::string& script, const std::string& ini) {
    Figure figure = ExtractFigure(game);
    // ExtractFigure is given only the world, so the names are added here, before the figure is
    // laid out.
    figure.about.script = script;
    figure.about.ini = ini;
    return RenderSortieSvg(figure);
}

std::string RenderSortieSvg(const FigureRecorder& recorder, const World& game, const std::string& script,
                            const std::string& ini) {
    Figure figure = ExtractFigure(recorder, game);
    figure.about.script = script;
    figure.about.ini = ini;
    return RenderSortieSvg(figure);
}

}  // namespace picture

}  // namespace sim
