#pragma once

#include "zr/graphics/image/svg_document.h"
#include "zr/graphics/image/svg_transform.h"

#include <string_view>
#include <vector>

namespace zr::svg {

// Collects the sub-paths of one element as cubic segments and hands them
// over, transformed into picture space. Lines, quadratic curves and arcs
// become cubics.
class PathBuilder {
public:
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void cubicTo(float cx1, float cy1, float cx2, float cy2, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    // An elliptical arc from the current point, as in path data.
    void arcTo(float rx, float ry, float rotationDeg, bool largeArc, bool sweep, float x, float y);
    void close();

    // Path data ("M 0 0 L 10 0 ..."); stops at the first malformed command.
    void parsePathData(std::string_view data);
    void addRect(float x, float y, float w, float h, float rx, float ry);
    void addEllipse(float cx, float cy, float rx, float ry);
    // Pairs of numbers; closed for polygons.
    void addPoints(std::string_view points, bool closed);

    // The finished sub-paths in picture space; the builder starts over.
    std::vector<Path> take(const Transform& transform);

private:
    void finishSubPath(bool closed);

    std::vector<float> points;
    std::vector<std::vector<float>> openPaths;
    std::vector<bool> closedFlags;
    float startX = 0, startY = 0;
    float lastX = 0, lastY = 0;
    // The last control point, reflected by the smooth curve commands.
    float controlX = 0, controlY = 0;
};

} // namespace zr::svg
