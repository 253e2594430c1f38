// Draws the markers a mark may be, and a mark of a class as its style shapes it.
#include "sim/picture/markers.h"

namespace sim {

namespace picture {

// Draws point markers as plain shapes on the scene, in pixels around a centre. DrawMarker takes
// the size and shape from the mark's class and hands them to the matching helper, which passes the
// class on with what it draws. Sizes run from the centre outward, so a square with half 3 is 6
// wide.
void Square(Scene& scene, Pixel c, double half, MarkClass cls) {
    scene.Rect(c.x - half, c.y - half, 2 * half, 2 * half, cls);
}
void Diamond(Scene& scene, Pixel c, double r, MarkClass cls) {
    scene.Polygon({{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}}, cls);
}
void Triangle(Scene& scene, Pixel c, double r, bool up, MarkClass cls) {
    // Pixel y grows downward, so s = 1 puts the tip above the centre and -1 mirrors it. With r =
    // 10 pointing up, the tip is 10 above, the base 7 below and 9 to either side.
    double s = up ? 1.0 : -1.0;
    scene.Polygon({{c.x, c.y - s * r}, {c.x + r * 0.9, c.y + s * r * 0.7}, {c.x - r * 0.9, c.y + s * r * 0.7}}, cls);
}
void Cross(Scene& scene, Pixel c, double r, MarkClass cls) {
    scene.Line({c.x - r, c.y - r}, {c.x + r, c.y + r}, cls);
    scene.Line({c.x - r, c.y + r}, {c.x + r, c.y - r}, cls);
}

void DrawMarker(Scene& scene, Pixel c, MarkClass cls) {
    const double size = SizeOf(cls);
    // Lines and areas need more than one point, so their cases draw nothing.
    switch (ShapeOf(cls)) {
        case Shape::Circle: scene.Circle(c, size, cls); break;
        case Shape::Square: Square(scene, c, size, cls); break;
        case Shape::Diamond: Diamond(scene, c, size, cls); break;
        case Shape::TriangleUp: Triangle(scene, c, size, true, cls); break;
        case Shape::TriangleDown: Triangle(scene, c, size, false, cls); break;
        case Shape::Cross: Cross(scene, c, size, cls); break;
        case Shape::Panel:
        case Shape::Line:
        case Shape::Stroke:
        case Shape::Area: break;
    }
}

}  // namespace picture

}  // namespace sim
