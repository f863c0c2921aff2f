/*
 * Turns drawing calls, path data text and basic shapes into flat lists of cubic segments with
 * bounding boxes. One sub-path is under construction at a time in points: a start x, y followed by
 * six floats per cubic, so its size is 2 + 6n. lineTo, quadTo and arcTo end in cubicTo, which
 * appends the segment and moves the current point; the text parsers and shape helpers call these
 * in turn. finishSubPath files the list away, and take transforms the filed lists, measures them
 * and empties them. The start, current and control points carry over between calls, so call order
 * matters.
 */
#include "zr/graphics/image/svg_path_builder.h"

#include <algorithm>
#include <cmath>

namespace zr::svg {

namespace {

constexpr float kPi = 3.14159265358979f;
// Control distance of a cubic quarter circle of radius 1.
constexpr float kKappa = 0.5522847493f;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',';
}

int argumentCount(char command) {
    // Setting bit 0x20 folds ASCII letters to lower case. The initial command 0 becomes 0x20 and
    // lands in default, so numbers before the first letter end the parse.
    switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't':
        return 2;
    case 'h':
    case 'v':
        return 1;
    case 'c':
        return 6;
    case 's':
    case 'q':
        return 4;
    case 'a':
        return 7;
    default:
        return -1;
    }
}

// Extremes of one cubic coordinate over t in [0, 1].
void cubicExtent(float p0, float p1, float p2, float p3, float& lo, float& hi) {
    lo = std::min(lo, std::min(p0, p3));
    hi = std::max(hi, std::max(p0, p3));
    // The derivative of the cubic, divided by 3, is a*t^2 + b*t + c. For 0, 1, 1, 0 this gives a =
    // 0, b = -2, c = 1, so t = 0.5 and the extent is 0 to 0.75, although the control values reach
    // 1.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    // Evenly spaced values, as lineTo makes them, have no squared term; dividing by 2a would blow
    // up.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) roots[count++] = -c / b;
    } else {
        const double disc = b * b - 4.0 * a * c;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            roots[count++] = (-b + root) / (2.0 * a);
            roots[count++] = (-b - root) / (2.0 * a);
        }
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        // The end points are already counted, and roots outside the interval are not on the drawn
        // piece.
        if (t <= 0.0 || t >= 1.0) continue;
        const double u = 1.0 - t;
        const float v =
            static_cast<float>(u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

} // namespace

// Eight floats are a start point plus one cubic, so a move with nothing drawn after it leaves no
// path. openPaths and closedFlags grow together because take pairs them by index.
void PathBuilder::finishSubPath(bool closed) {
    if (points.size() >= 8) {
        openPaths.push_back(points);
        closedFlags.push_back(closed);
    }
    points.clear();
}

void PathBuilder::moveTo(float x, float y) {
    // The previous sub-path must be filed before points is overwritten; without a close() it
    // counts as open.
    finishSubPath(false);
    points = {x, y};
    startX = lastX = controlX = x;
    startY = lastY = controlY = y;
}

void PathBuilder::cubicTo(float cx1, float cy1, float cx2, float cy2, float x, float y) {
    // Happens when a segment comes before a moveTo, on a new builder or after take; the segment
    // then starts at the current point.
    if (points.empty()) points = {lastX, lastY};
    points.insert(points.end(), {cx1, cy1, cx2, cy2, x, y});
    controlX = cx2;
    controlY = cy2;
    lastX = x;
    lastY = y;
}

void PathBuilder::lineTo(float x, float y) {
    const float dx = x - lastX;
    const float dy = y - lastY;
    // Controls at one and two thirds keep the cubic straight and evenly paced: from x = 0 to 9
    // they sit at 3 and 6.
    cubicTo(lastX + dx / 3.0f, lastY + dy / 3.0f, x - dx / 3.0f, y - dy / 3.0f, x, y);
    // cubicTo left its second control here. Using the end point instead makes a reflection of it
    // fall on the current point.
    controlX = x;
    controlY = y;
}

void PathBuilder::quadTo(float cx, float cy, float x, float y) {
    const float x0 = lastX;
    const float y0 = lastY;
    // Raising the degree exactly: each cubic control lies two thirds of the way from its end point
    // to the quadratic control. With x going 0, 3, 0 both controls become 2, and the middle of
    // either curve is 1.5.
    cubicTo(x0 + 2.0f / 3.0f * (cx - x0), y0 + 2.0f / 3.0f * (cy - y0), x + 2.0f / 3.0f * (cx - x),
            y + 2.0f / 3.0f * (cy - y), x, y);
    controlX = cx; // smooth quadratics reflect the quadratic control point
    controlY = cy;
}

void PathBuilder::close() {
    // The way back is stored as a real segment, so the point list itself ends where it began and
    // the bounds include it.
    if (points.size() >= 2 && (lastX != startX || lastY != startY)) lineTo(startX, startY);
    finishSubPath(true);
    // Drawing may go on after a close without a new move, and then starts from the same start
    // point. If nothing follows, the lone point is dropped by finishSubPath.
    points = {startX, startY};
    lastX = controlX = startX;
    lastY = controlY = startY;
}

void PathBuilder::arcTo(float rx, float ry, float rotationDeg, bool largeArc, bool sweep, float x, float y) {
    const float x1 = lastX;
    const float y1 = lastY;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Equal end points do not determine a centre, so nothing is added.
    if ((x1 == x && y1 == y)) return;
    if (rx < 1e-6f || ry < 1e-6f) {
        lineTo(x, y);
        return;
    }
    // Centre parameterisation of the endpoint form.
    const float rotation = rotationDeg * kPi / 180.0f;
    const float cosR = std::cos(rotation);
    const float sinR = std::sin(rotation);
    const float dx = (x1 - x) * 0.5f;
    const float dy = (y1 - y) * 0.5f;
    // Half the chord, turned into the axes of the ellipse; the centre is solved there and rotated
    // back afterwards.
    const float x1p = cosR * dx + sinR * dy;
    const float y1p = -sinR * dx + cosR * dy;
    const float lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Above 1 the radii are too small to span the chord. Growing both by the same factor keeps
    // their ratio: radius 1 from (0,0) to (4,0) gives lambda 4, radius 2 and centre (2,0).
    if (lambda > 1.0f) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const float num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const float den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After such growth num is about zero and rounding can make it negative; the test keeps the
    // square root from giving NaN.
    float factor = den > 0.0f && num > 0.0f ? std::sqrt(num / den) : 0.0f;
    // Two ellipses pass through both points, and the sign picks the centre. With radius 1 from
    // (1,0) to (0,1), small arc, sweep set gives centre (0,0), sweep clear gives (1,1).
    if (largeArc == sweep) factor = -factor;
    const float cxp = factor * rx * y1p / ry;
    const float cyp = -factor * ry * x1p / rx;
    const float cx = cosR * cxp - sinR * cyp + (x1 + x) * 0.5f;
    const float cy = sinR * cxp + cosR * cyp + (y1 + y) * 0.5f;
    auto angle = [](float ux, float uy, float vx, float vy) {
        // The cross product over the dot product gives the signed angle from u to v, within half a
        // turn either way.
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const float ux = (x1p - cxp) / rx;
    const float uy = (y1p - cyp) / ry;
    const float vx = (-x1p - cxp) / rx;
    const float vy = (-y1p - cyp) / ry;
    const float start = angle(1.0f, 0.0f, ux, uy);
    float delta = angle(ux, uy, vx, vy);
    // The sweep flag fixes the sign of the travel, so an angle of the wrong sign goes the other
    // way round: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0) delta -= 2.0f * kPi;
    if (sweep && delta < 0) delta += 2.0f * kPi;
    // Numbers too large for the arithmetic above leave no arc to draw.
    if (!std::isfinite(delta) || !std::isfinite(start) || !std::isfinite(cx) || !std::isfinite(cy)) {
        lineTo(x, y);
        return;
    }

    // One cubic covers at most about a quarter turn, so 270 degrees takes three. The small
    // subtraction stops rounding from splitting an exact quarter in two, and the minimum of 1
    // keeps the division below valid.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi * 0.5f) - 1e-4f)));
    const float step = delta / static_cast<float>(segments);
    // Tangent length that fits a cubic to the arc; a quarter turn gives about 0.5523, the value of
    // kKappa. A negative step makes k negative, which turns the tangents to the direction of
    // travel.
    const float k = 4.0f / 3.0f * std::tan(step / 4.0f);
    // Gives the point at angle a on the rotated ellipse and the derivative there, which serves as
    // the tangent.
    auto point = [&](float a, float& px, float& py, float& tx, float& ty) {
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        px = cx + rx * ca * cosR - ry * sa * sinR;
        py = cy + rx * ca * sinR + ry * sa * cosR;
        tx = -rx * sa * cosR - ry * ca * sinR;
        ty = -rx * sa * sinR + ry * ca * cosR;
    };
    float px0, py0, tx0, ty0;
    point(start, px0, py0, tx0, ty0);
    for (int i = 1; i <= segments; ++i) {
        float px1, py1, tx1, ty1;
        point(start + step * static_cast<float>(i), px1, py1, tx1, ty1);
        // The last point is taken as given, not computed, so rounding does not shift the current
        // point or make close() add a tiny extra line.
        if (i == segments) {
            px1 = x;
            py1 = y;
        }
        cubicTo(px0 + k * tx0, py0 + k * ty0, px1 - k * tx1, py1 - k * ty1, px1, py1);
        px0 = px1;
        py0 = py1;
        tx0 = tx1;
        ty0 = ty1;
    }
}

void PathBuilder::parsePathData(std::string_view data) {
    char command = 0;
    float args[7];
    int count = 0;
    size_t pos = 0;
    while (pos < data.size()) {
        const char c = data[pos];
        if (isSeparator(c)) {
            ++pos;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            command = c;
            // Numbers left over from an incomplete set are dropped when a new letter arrives.
            count = 0;
            ++pos;
            if ((command | 0x20) == 'z') {
                close();
                continue;
            }
            // Stopping early keeps the segments already built.
            if (argumentCount(command) < 0) return;
            continue;
        }
        const int needed = argumentCount(command);
        // Also reached by a number straight after z, since command still holds that letter.
        if (needed < 0) return;
        float value = 0;
        size_t used = 0;
        // In "a5 5 0 0110 10" the run 0110 reads as flag 0, flag 1 and x = 10; parseNumber would
        // take it whole.
        if ((command | 0x20) == 'a' && (count == 3 || count == 4) && (c == '0' || c == '1')) {
            value = static_cast<float>(c - '0'); // flags may run into the next number
            used = 1;
        } else {
            used = parseNumber(data.substr(pos), value);
        }
        if (used == 0) return;
        pos += used;
        args[count++] = value;
        if (count < needed) continue;
        // The command stays in force, so "L 1 1 2 2" draws two lines.
        count = 0;
        // Lower case letters come after upper case ones in ASCII. The offset is the current point
        // before this command, shared by its control and end points.
        const bool relative = command >= 'a';
        const float ox = relative ? lastX : 0.0f;
        const float oy = relative ? lastY : 0.0f;
        switch (command | 0x20) {
        case 'm':
            moveTo(ox + args[0], oy + args[1]);
            command = relative ? 'l' : 'L'; // further pairs are lines
            break;
        case 'l':
            lineTo(ox + args[0], oy + args[1]);
            break;
        case 'h':
            lineTo(ox + args[0], lastY);
            break;
        case 'v':
            lineTo(lastX, oy + args[0]);
            break;
        case 'c':
            cubicTo(ox + args[0], oy + args[1], ox + args[2], oy + args[3], ox + args[4], oy + args[5]);
            break;
        case 's':
            // Mirrors the stored control through the current point: current (10,0) with control
            // (8,3) gives (12,-3).
            cubicTo(2 * lastX - controlX, 2 * lastY - controlY, ox + args[0], oy + args[1], ox + args[2],
                    oy + args[3]);
            break;
        case 'q':
            quadTo(ox + args[0], oy + args[1], ox + args[2], oy + args[3]);
            break;
        case 't':
            quadTo(2 * lastX - controlX, 2 * lastY - controlY, ox + args[0], oy + args[1]);
            break;
        case 'a':
            // Only the end point is relative; radii, rotation and flags are used as read.
            arcTo(args[0], args[1], args[2], args[3] != 0.0f, args[4] != 0.0f, ox + args[5], oy + args[6]);
            break;
        default:
            return;
        }
        // Smooth commands only reflect the control point of their own kind.
        const char kind = static_cast<char>(command | 0x20);
        if (kind != 'c' && kind != 's' && kind != 'q' && kind != 't') {
            controlX = lastX;
            controlY = lastY;
        }
    }
}

void PathBuilder::addRect(float x, float y, float w, float h, float rx, float ry) {
    if (w <= 0.0f || h <= 0.0f) return;
    // A negative radius takes the value of a positive partner. This has to precede the clamp,
    // which would turn it into 0.
    if (rx < 0.0f && ry > 0.0f) rx = ry;
    if (ry < 0.0f && rx > 0.0f) ry = rx;
    // Corners may at most meet in the middle: with w = 10 an rx of 8 becomes 5.
    rx = std::clamp(rx, 0.0f, w * 0.5f);
    ry = std::clamp(ry, 0.0f, h * 0.5f);
    if (rx < 0.00001f || ry < 0.00001f) {
        moveTo(x, y);
        lineTo(x + w, y);
        lineTo(x + w, y + h);
        lineTo(x, y + h);
        close();
        return;
    }
    // Distance of the curve controls from the sharp corner, not from the arc's centre: about 4.48
    // for a radius of 10.
    const float kx = rx * (1.0f - kKappa);
    const float ky = ry * (1.0f - kKappa);
    moveTo(x + rx, y);
    lineTo(x + w - rx, y);
    cubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
    lineTo(x + w, y + h - ry);
    cubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
    lineTo(x + rx, y + h);
    cubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
    lineTo(x, y + ry);
    cubicTo(x, y + ky, x + kx, y, x + rx, y);
    close();
}

void PathBuilder::addEllipse(float cx, float cy, float rx, float ry) {
    if (rx <= 0.0f || ry <= 0.0f) return;
    const float kx = rx * kKappa;
    const float ky = ry * kKappa;
    // Four quarter curves, the last ending on the very expressions used here, so close() adds no
    // line.
    moveTo(cx + rx, cy);
    cubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    close();
}

void PathBuilder::addPoints(std::string_view text, bool closed) {
    float pair[2];
    int count = 0;
    bool first = true;
    size_t pos = 0;
    while (pos < text.size()) {
        if (isSeparator(text[pos])) {
            ++pos;
            continue;
        }
        const size_t used = parseNumber(text.substr(pos), pair[count]);
        // Malformed text ends the list but keeps the points so far; an odd last number is ignored.
        if (used == 0) break;
        pos += used;
        if (++count < 2) continue;
        count = 0;
        if (first) {
            moveTo(pair[0], pair[1]);
            first = false;
        } else {
            lineTo(pair[0], pair[1]);
        }
    }
    // Without a point read, close() would act on whatever the builder held before.
    if (closed && !first) close();
}

std::vector<Path> PathBuilder::take(const Transform& transform) {
    finishSubPath(false);
    std::vector<Path> out;
    out.reserve(openPaths.size());
    for (size_t i = 0; i < openPaths.size(); ++i) {
        Path path;
        path.closed = closedFlags[i];
        path.points = std::move(openPaths[i]);
        // Moving the control points of a cubic by an affine map moves the whole curve. Writing in
        // place works because apply takes x and y by value.
        for (size_t p = 0; p + 1 < path.points.size(); p += 2)
            transform.apply(path.points[p], path.points[p + 1], path.points[p], path.points[p + 1]);
        // Present for each filed path, as finishSubPath keeps no list shorter than eight floats.
        // Measuring after the transform gives bounds in picture space.
        float minX = path.points[0];
        float maxX = minX;
        float minY = path.points[1];
        float maxY = minY;
        const std::vector<float>& pts = path.points;
        // Steps by six because the end point of one cubic is the start of the next.
        for (size_t p = 0; p + 7 < pts.size(); p += 6) {
            cubicExtent(pts[p], pts[p + 2], pts[p + 4], pts[p + 6], minX, maxX);
            cubicExtent(pts[p + 1], pts[p + 3], pts[p + 5], pts[p + 7], minY, maxY);
        }
        path.bounds[0] = minX;
        path.bounds[1] = minY;
        path.bounds[2] = maxX;
        path.bounds[3] = maxY;
        out.push_back(std::move(path));
    }
    openPaths.clear();
    closedFlags.clear();
    points.clear();
    return out;
}

} // namespace zr::svg
