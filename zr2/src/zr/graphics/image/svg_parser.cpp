/*
 * Turns SVG text into a Document by acting as the handler that the XML tokenizer calls for start
 * tags, end tags and text. Inherited state lives on a stack of Attributes: an element pushes a
 * copy of its parent's entry, overwrites what it states itself, and pops it again at its end.
 * Shapes are flattened to picture space as they are read, so the transform, the view box and the
 * class rules must be known by then. Gradient paints are queued instead and resolved in finish,
 * once the whole text has been seen. A Parser serves one document, as finish hands its result
 * away.
 */
#include "zr/graphics/image/svg_document.h"
#include "zr/graphics/image/svg_path_builder.h"
#include "zr/graphics/image/svg_transform.h"
#include "zr/graphics/image/svg_xml_tokenizer.h"

#include "qk/math/color.h"
#include "qk/string/cstring.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace zr::svg {

namespace {

// Most entries the attribute stack may hold, counting the base entry. Deeper elements are counted
// in overflow instead of being stored.
constexpr size_t kMaxDepth = 128;
// Longest class list kept on a shape, in characters, with the groups' names and the joining spaces
// included.
constexpr size_t kMaxClassList = 127;
// Most class names that one rule block can be filed under; further names in the same selector are
// dropped.
constexpr size_t kMaxPendingClasses = 32;
// Longest name or value taken from a declaration, in characters. It also bounds recursion, since a
// declaration named style leads back into applyStyle with its value cut to this length.
constexpr size_t kMaxDeclarationPart = 511;
// Most href links followed from one gradient, so that a cycle such as a to b to a comes to an end.
constexpr int kMaxGradientLinks = 16;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the same characters, so it lives no longer than the text passed in.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

enum class Unit : uint8_t { User, Px, Pt, Pc, Mm, Cm, In, Percent, Em, Ex };

struct Length {
    float value = 0.0f;
    Unit unit = Unit::User;
};

// Splits a length into number and unit but converts nothing, because percentages and font units
// depend on the element and the axis. "12pt" reads two characters as 12 and leaves "pt" to be
// matched. A missing or unknown suffix leaves the unit as User, which toPixels passes through
// unchanged.
Length parseLength(std::string_view text) {
    text = trim(text);
    Length length;
    const size_t used = parseNumber(text, length.value);
    const std::string_view unit = text.substr(used);
    struct Suffix {
        const char* text;
        Unit unit;
    };
    static const Suffix kSuffixes[] = {{"px", Unit::Px}, {"pt", Unit::Pt}, {"pc", Unit::Pc}, {"mm", Unit::Mm},
                                       {"cm", Unit::Cm}, {"in", Unit::In}, {"%", Unit::Percent},
                                       {"em", Unit::Em}, {"ex", Unit::Ex}};
    for (const Suffix& suffix : kSuffixes)
        if (unit.starts_with(suffix.text)) length.unit = suffix.unit;
    return length;
}

uint32_t namedColor(std::string_view name) {
    struct Named {
        const char* name;
        uint32_t rgb; // 0xRRGGBB
    };
    // Written as 0xRRGGBB for legibility; the lookup below swaps red and blue to get red into the
    // low byte. Orange, 0xFFA500, comes back as 0x00A5FF.
    static const Named kNames[] = {
        {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x008000},
        {"lime", 0x00FF00},    {"blue", 0x0000FF},   {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},
        {"aqua", 0x00FFFF},    {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080},
        {"grey", 0x808080},    {"silver", 0xC0C0C0}, {"maroon", 0x800000}, {"olive", 0x808000},
        {"navy", 0x000080},    {"purple", 0x800080}, {"teal", 0x008080},   {"orange", 0xFFA500},
        {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9}, {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3},
        {"brown", 0xA52A2A},   {"pink", 0xFFC0CB},   {"gold", 0xFFD700},   {"indigo", 0x4B0082},
        {"violet", 0xEE82EE},  {"tomato", 0xFF6347}, {"crimson", 0xDC143C}, {"salmon", 0xFA8072},
    };
    for (const Named& named : kNames) {
        if (name == named.name)
            return ((named.rgb >> 16) & 0xFF) | (named.rgb & 0xFF00) | ((named.rgb & 0xFF) << 16);
    }
    return 0x808080; // unknown names draw grey
}

// An opaque colour word (alpha 0, set later from the opacity).
uint32_t parseColor(std::string_view text) {
    text = trim(text);
    if (text.starts_with("#")) {
        qk::Color color;
        // Just the #rgb and #rrggbb lengths are handed on to be read.
        if (text.size() == 4 || text.size() == 7) color.setFromString(text);
        // The alpha byte is cleared because addShape and parseStop OR their own alpha into it;
        // bits left there would mix with the opacity.
        return color.value & 0x00FFFFFF;
    }
    if (text.starts_with("rgb(")) {
        uint32_t channels[3] = {0, 0, 0};
        // Skips the four characters of "rgb(".
        size_t pos = 4;
        for (int i = 0; i < 3 && pos < text.size(); ++i) {
            while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ',')) ++pos;
            float value = 0;
            // parseNumber returns how many characters it used, which moves pos on to a percent
            // sign or the next separator.
            pos += parseNumber(text.substr(pos), value);
            if (pos < text.size() && text[pos] == '%') {
                // Percentages are scaled to the 0 to 255 range before clamping, so 50% becomes
                // 127.5 and rounds to 128.
                value = value * 255.0f / 100.0f;
                ++pos;
            }
            channels[i] = static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
        }
        return channels[0] | channels[1] << 8 | channels[2] << 16;
    }
    return namedColor(text);
}

float parseOpacity(std::string_view text) {
    float value = 1.0f;
    parseNumber(trim(text), value);
    return std::clamp(value, 0.0f, 1.0f);
}

// Current: the element's color property (currentColor), worked out once its
// attributes are all read, so that color may come after fill.
enum class PaintKind : uint8_t { None, Color, Gradient, Current };

// Ignores case, unlike the keyword comparisons made with == elsewhere in the parser. The text must
// already be trimmed.
bool isCurrentColor(std::string_view text) {
    return qk::strEqualsIgnoreCase(text, "currentcolor");
}

// What an element inherits from its parent, plus its own attributes.
struct Attributes {
    // Maps the element's own coordinates to picture space; it holds the transforms of the
    // enclosing elements and, from the root, the view box fit.
    Transform transform;
    PaintKind fillKind = PaintKind::Color;
    uint32_t fillColor = 0;
    // Id of the gradient, without the #. It has meaning while fillKind is Gradient; parsePaint
    // leaves an old id in place when the kind changes.
    std::string fillGradient;
    PaintKind strokeKind = PaintKind::None;
    uint32_t strokeColor = 0;
    std::string strokeGradient;
    // The color property: what currentColor paints with, black unless set.
    uint32_t color = 0;
    float opacity = 1.0f;
    float fillOpacity = 1.0f;
    float strokeOpacity = 1.0f;
    float strokeWidth = 1.0f;
    float dashOffset = 0.0f;
    // Lengths in user units. Empty means a solid line.
    std::vector<float> dashes;
    LineJoin lineJoin = LineJoin::Miter;
    LineCap lineCap = LineCap::Butt;
    float miterLimit = 4.0f;
    FillRule fillRule = FillRule::NonZero;
    // The base for em and ex lengths, inherited like the rest.
    float fontSize = 16.0f;
    uint32_t stopColor = 0;
    // stop-color is currentColor: the stop's color, once all is read.
    bool stopCurrent = false;
    float stopOpacity = 1.0f;
    float stopOffset = 0.0f;
    bool visible = true;
    std::string id;
    std::string classes;
};

// A gradient as written, with its lengths still unconverted. Whether a coordinate is a fraction of
// the shape's box or a place in the view box depends on the units, and those may come from a
// linked gradient, so conversion waits for resolvePaint.
struct GradientSource {
    bool linear = true;
    bool userSpace = false;
    std::string href;
    Transform transform;
    Spread spread = Spread::Pad;
    // Which attributes were written on this element, for href inheritance.
    bool hasUnits = false, hasTransform = false, hasSpread = false;
    // Slots are filled by position in kCoordNames: slot 2 is x2 for a linear gradient but r for a
    // radial one. Slots may therefore be copied just between gradients of the same kind.
    Length coords[7]; // x1 y1 x2 y2 | cx cy r fx fy share slots below
    bool hasCoord[7] = {};
    Length fx, fy;
    bool hasFx = false, hasFy = false;
    std::vector<GradientStop> stops;
};

// Shapes remember their gradient references until the document is read,
// so gradients may be defined after their users.
struct PendingPaint {
    // An index into document->shapes. A pointer would dangle when the vector grows as more shapes
    // are added.
    size_t shape;
    bool stroke;
    std::string id;
    // The shape's full transform when it was read; its stack entry is gone by the time the
    // gradient is resolved.
    Transform transform;
    // Fill or stroke opacity, multiplied into the alpha of the stops later.
    float opacity;
};

class Parser final : public XmlHandler {
public:
    // The base entry holds the initial property values. pop never removes it, so attr() has an
    // entry to return even outside the root element.
    explicit Parser(float dpiValue) : dpi(dpiValue) { stack.emplace_back(); }

    std::unique_ptr<Document> finish();

    void startElement(std::string_view name, const std::vector<XmlAttribute>& attributes) override;
    void endElement(std::string_view name) override;
    void content(std::string_view text) override;

private:
    // The reference holds until the next push or pop, since pushing may move the entries. Methods
    // that push call attr() again afterwards.
    Attributes& attr() { return stack.back(); }
    void push() {
        if (stack.size() < kMaxDepth) {
            // The copy is what makes properties inherit. The id is the exception: it names one
            // element, so it is cleared for the child.
            stack.push_back(stack.back());
            stack.back().id.clear();
        } else {
            // Past the cap the push is just counted, and pop uses up that count first. With 3
            // pushes over the cap, the next 3 pops leave the stack alone, so the outer elements
            // still get their own entries back.
            ++overflow;
        }
    }
    void pop() {
        if (overflow > 0) {
            --overflow;
        } else if (stack.size() > 1) {
            stack.pop_back();
        }
    }

    float toPixels(const Length& length, float origin, float extent) const;
    // These two give positions, so a percentage starts at the view box's corner. With a minimum x
    // of 10 and a width of 200, 50% is x = 110.
    float lengthX(std::string_view text) const { return toPixels(parseLength(text), viewMinX, viewWidth); }
    float lengthY(std::string_view text) const { return toPixels(parseLength(text), viewMinY, viewHeight); }
    // These two give sizes, so a percentage has no origin: 50% of a view 200 wide is 100.
    float extentX(std::string_view text) const { return toPixels(parseLength(text), 0.0f, viewWidth); }
    float extentY(std::string_view text) const { return toPixels(parseLength(text), 0.0f, viewHeight); }
    // For lengths that belong to neither axis, such as stroke widths, dashes and a circle's
    // radius.
    float lengthAny(std::string_view text) const { return toPixels(parseLength(text), 0.0f, diagonal()); }
    // The view's diagonal divided by the square root of 2, which equals the side when the view is
    // square. A view of 300 by 400 gives 500 / 1.414, about 353.6.
    float diagonal() const { return std::sqrt(viewWidth * viewWidth + viewHeight * viewHeight) / std::sqrt(2.0f); }

    void applyAttributes(const std::vector<XmlAttribute>& attributes);
    bool applyAttribute(std::string_view name, std::string_view value);
    void applyStyle(std::string_view declarations);
    void applyClasses(std::string_view value);
    void parsePaint(std::string_view value, PaintKind& kind, uint32_t& color, std::string& gradient);
    void parseDashes(std::string_view value);

    void parseSvg(const std::vector<XmlAttribute>& attributes);
    void parseShape(std::string_view name, const std::vector<XmlAttribute>& attributes);
    void addShape(std::vector<Path> paths);
    void parseGradient(bool linear, const std::vector<XmlAttribute>& attributes);
    void parseStop(const std::vector<XmlAttribute>& attributes);
    void resolvePaint(const PendingPaint& pending);
    const GradientSource* findGradient(const std::string& id) const;

    // Pixels per inch, used for the physical units pt, pc, mm, cm and in. Unitless and px lengths
    // ignore it.
    float dpi;
    std::vector<Attributes> stack;
    // Number of pushes beyond kMaxDepth that are still waiting for their pop.
    size_t overflow = 0;
    bool seenSvg = false;
    // Depth of nested defs elements. Shapes are skipped while it is above zero.
    int defsDepth = 0;
    // Gradients whose stack entry is still pushed, so that an end tag without its start pops
    // nothing.
    int openGradients = 0;
    bool inStyle = false;
    // True while the blocks of a class are being applied. It makes applyAttribute ignore class
    // declarations then; otherwise a rule for a that itself declares class a would recurse without
    // end.
    bool inClassRule = false;
    // The window in user space that percentages are measured against: the view box, or the picture
    // size when there is none. It stays zero until the root svg element has been read.
    float viewMinX = 0, viewMinY = 0, viewWidth = 0, viewHeight = 0;
    std::unique_ptr<Document> document = std::make_unique<Document>();
    std::unordered_map<std::string, GradientSource> gradients;
    // The gradient that stop elements add to, null outside one. It points into gradients, which is
    // sound because unordered_map keeps its elements in place when it rehashes.
    GradientSource* currentGradient = nullptr;
    std::vector<PendingPaint> pendingPaints;
    // The declaration blocks of each class name, in the order they came.
    std::unordered_map<std::string, std::vector<std::string>> rules;
    // Shared by the shapes, which each fill it and then take the paths out.
    PathBuilder builder;
};

float Parser::toPixels(const Length& length, float origin, float extent) const {
    const float fontSize = stack.back().fontSize;
    switch (length.unit) {
    case Unit::Pt:
        // 72 points make an inch, so 12pt is 16 pixels at 96 dpi.
        return length.value * dpi / 72.0f;
    case Unit::Pc:
        // 6 picas make an inch, so 1pc is 16 pixels at 96 dpi.
        return length.value * dpi / 6.0f;
    case Unit::Mm:
        return length.value * dpi / 25.4f;
    case Unit::Cm:
        return length.value * dpi / 2.54f;
    case Unit::In:
        return length.value * dpi;
    case Unit::Em:
        return length.value * fontSize;
    case Unit::Ex:
        return length.value * fontSize * 0.52f;
    case Unit::Percent:
        return origin + length.value / 100.0f * extent;
    default:
        return length.value;
    }
}

// Writes kind, and the colour or the gradient id only when the value supplies one. Whether the id
// exists is not checked here, since its gradient may come later in the text.
void Parser::parsePaint(std::string_view value, PaintKind& kind, uint32_t& color, std::string& gradient) {
    value = trim(value);
    if (value == "none") {
        kind = PaintKind::None;
    } else if (isCurrentColor(value)) {
        kind = PaintKind::Current;
    } else if (value.starts_with("url(")) {
        const size_t hash = value.find('#');
        const size_t end = value.find(')');
        kind = PaintKind::Gradient;
        // For "url(#sky)" the hash is at 4 and the bracket at 8, so the 3 characters from 5 on
        // give "sky".
        gradient = hash != std::string_view::npos && end != std::string_view::npos && end > hash
                       ? std::string(value.substr(hash + 1, end - hash - 1))
                       : std::string();
    } else {
        kind = PaintKind::Color;
        color = parseColor(value);
    }
}

void Parser::parseDashes(std::string_view value) {
    Attributes& a = attr();
    // Cleared before the value is looked at, so that "none" switches off dashes inherited from a
    // group.
    a.dashes.clear();
    value = trim(value);
    if (value == "none") return;
    size_t pos = 0;
    float sum = 0.0f;
    while (pos < value.size()) {
        if (isSpace(value[pos]) || value[pos] == ',') {
            ++pos;
            continue;
        }
        const size_t end = value.find_first_of(", \t\n\r", pos);
        const std::string_view part = value.substr(pos, end == std::string_view::npos ? end : end - pos);
        // A negative dash is taken by its size, which keeps the sum below from cancelling out to
        // zero.
        const float dash = std::fabs(lengthAny(part));
        a.dashes.push_back(dash);
        sum += dash;
        pos = end == std::string_view::npos ? value.size() : end;
    }
    // Dashes that add up to nothing would never advance along the path, so the line is drawn
    // solid.
    if (sum <= 1e-6f) a.dashes.clear();
    if (a.dashes.size() % 2 == 1) a.dashes.insert(a.dashes.end(), a.dashes.begin(), a.dashes.end());
}

// The common entry for XML attributes, style declarations and class rules. Each call overwrites
// the top stack entry, so whichever is applied last wins. Returns false for a name it does not
// know.
bool Parser::applyAttribute(std::string_view name, std::string_view value) {
    Attributes& a = attr();
    if (name == "style") {
        applyStyle(value);
    } else if (name == "class") {
        if (!inClassRule) applyClasses(value); // a rule cannot pull in more rules
    } else if (name == "display") {
        a.visible = trim(value) != "none";
    } else if (name == "color") {
        // currentColor on color itself means the parent's colour, which push has already copied,
        // so there is nothing to do.
        if (!isCurrentColor(trim(value))) a.color = parseColor(value);
    } else if (name == "fill") {
        parsePaint(value, a.fillKind, a.fillColor, a.fillGradient);
    } else if (name == "opacity") {
        a.opacity = parseOpacity(value);
    } else if (name == "fill-opacity") {
        a.fillOpacity = parseOpacity(value);
    } else if (name == "stroke") {
        parsePaint(value, a.strokeKind, a.strokeColor, a.strokeGradient);
    } else if (name == "stroke-width") {
        a.strokeWidth = lengthAny(value);
    } else if (name == "stroke-dasharray") {
        parseDashes(value);
    } else if (name == "stroke-dashoffset") {
        a.dashOffset = lengthAny(value);
    } else if (name == "stroke-opacity") {
        a.strokeOpacity = parseOpacity(value);
    } else if (name == "stroke-miterlimit") {
        parseNumber(trim(value), a.miterLimit);
    } else if (name == "stroke-linecap") {
        const std::string_view v = trim(value);
        a.lineCap = v == "round" ? LineCap::Round : v == "square" ? LineCap::Square : LineCap::Butt;
    } else if (name == "stroke-linejoin") {
        const std::string_view v = trim(value);
        a.lineJoin = v == "round" ? LineJoin::Round : v == "bevel" ? LineJoin::Bevel : LineJoin::Miter;
    } else if (name == "fill-rule") {
        a.fillRule = trim(value) == "evenodd" ? FillRule::EvenOdd : FillRule::NonZero;
    } else if (name == "font-size") {
        a.fontSize = lengthAny(value);
    } else if (name == "transform") {
        // The inherited transform is the outer one: a point passes through the element's own
        // transform first and its parents' after that.
        a.transform = Transform::compose(a.transform, parseTransform(value));
    } else if (name == "stop-color") {
        a.stopCurrent = isCurrentColor(trim(value));
        if (!a.stopCurrent) a.stopColor = parseColor(value);
    } else if (name == "stop-opacity") {
        a.stopOpacity = parseOpacity(value);
    } else if (name == "offset") {
        const Length offset = parseLength(value);
        // "50%" and "0.5" both give 0.5; values outside 0 to 1 are clamped.
        a.stopOffset = std::clamp(offset.unit == Unit::Percent ? offset.value / 100.0f : offset.value, 0.0f, 1.0f);
    } else if (name == "id") {
        a.id = std::string(value);
    } else {
        return false;
    }
    return true;
}

// "name: value; ..." as a style attribute or a class rule's block writes it.
void Parser::applyStyle(std::string_view declarations) {
    while (!declarations.empty()) {
        const size_t end = declarations.find(';');
        std::string_view part = trim(declarations.substr(0, end));
        declarations = end == std::string_view::npos ? std::string_view() : declarations.substr(end + 1);
        const size_t colon = part.find(':');
        // Skips the empty piece after a trailing semicolon as well as text that is no declaration.
        if (colon == std::string_view::npos) continue;
        std::string_view name = trim(part.substr(0, colon));
        std::string_view value = trim(part.substr(colon + 1));
        applyAttribute(name.substr(0, kMaxDeclarationPart), value.substr(0, kMaxDeclarationPart));
    }
}

// Applies the stored rules of each listed class, then records the list for the shape. Rules are
// looked up at this moment, so a style element affects the elements that follow it.
void Parser::applyClasses(std::string_view value) {
    size_t pos = 0;
    while (pos < value.size()) {
        while (pos < value.size() && isSpace(value[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < value.size() && !isSpace(value[pos]))
            ++pos;
        const std::string_view token = value.substr(start, pos - start);
        if (token.empty()) continue;
        // Newest first, so that the earliest rule for a class has the last word.
        inClassRule = true;
        if (auto found = rules.find(std::string(token)); found != rules.end())
            for (auto block = found->second.rbegin(); block != found->second.rend(); ++block)
                applyStyle(*block);
        inClassRule = false;
    }
    std::string& list = attr().classes;
    if (list.empty()) {
        // Empty means that no enclosing element had a class, so no separator is needed.
        list = std::string(value.substr(0, kMaxClassList));
    } else if (list.size() < kMaxClassList) {
        list += ' ';
        // The size is read after the space was added, so the total stays within the cap: a list of
        // 100 characters becomes 101 and takes up to 26 more.
        list += value.substr(0, kMaxClassList - list.size());
    }
}

void Parser::applyAttributes(const std::vector<XmlAttribute>& attributes) {
    for (const XmlAttribute& attribute : attributes)
        applyAttribute(attribute.name, attribute.value);
}

// Class rules from style elements: ".a, .b { fill: red }".
void Parser::content(std::string_view text) {
    if (!inStyle) return;
    // Class names collected since the last block. They are local to the call, so a selector and
    // its block must arrive in the same piece of text.
    std::vector<std::string_view> pending;
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (isSpace(c) || c == ',') {
            ++pos;
            continue;
        }
        if (c == '{') {
            // A block without a closing brace runs to the end of the text.
            const size_t close = text.find('}', pos + 1);
            const std::string_view block =
                text.substr(pos + 1, close == std::string_view::npos ? std::string_view::npos : close - pos - 1);
            for (std::string_view name : pending)
                rules[std::string(name)].emplace_back(block);
            pending.clear();
            pos = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        const size_t start = pos;
        while (pos < text.size() && !isSpace(text[pos]) && text[pos] != ',' && text[pos] != '{')
            ++pos;
        const std::string_view token = text.substr(start, pos - start);
        // Tokens that do not start with a dot, such as element names, are passed over. The dot is
        // removed, as class attributes are written without it.
        if (token.size() > 1 && token[0] == '.' && pending.size() < kMaxPendingClasses)
            pending.push_back(token.substr(1));
    }
}

// Reads the root element: settles the picture size and the view window, then puts the fit between
// them into the root's transform, from which the shapes inherit it.
void Parser::parseSvg(const std::vector<XmlAttribute>& attributes) {
    Length width;
    Length height;
    bool hasWidth = false;
    bool hasHeight = false;
    bool hasViewBox = false;
    std::string_view aspect = "xMidYMid";
    bool slice = false;
    for (const XmlAttribute& a : attributes) {
        if (a.name == "width") {
            width = parseLength(a.value);
            // A percentage has nothing outside the picture to refer to, so it counts as not given.
            hasWidth = width.unit != Unit::Percent;
        } else if (a.name == "height") {
            height = parseLength(a.value);
            hasHeight = height.unit != Unit::Percent;
        } else if (a.name == "viewBox") {
            float box[4] = {0, 0, 0, 0};
            size_t pos = 0;
            int count = 0;
            while (pos < a.value.size() && count < 4) {
                if (isSpace(a.value[pos]) || a.value[pos] == ',') {
                    ++pos;
                    continue;
                }
                const size_t used = parseNumber(a.value.substr(pos), box[count]);
                if (used == 0) break;
                pos += used;
                ++count;
            }
            // A view box needs four numbers and a positive size, which also keeps the divisions
            // below from dividing by zero. Otherwise it is treated as absent.
            if (count == 4 && box[2] > 0 && box[3] > 0) {
                viewMinX = box[0];
                viewMinY = box[1];
                viewWidth = box[2];
                viewHeight = box[3];
                hasViewBox = true;
            }
        } else if (a.name == "preserveAspectRatio") {
            const std::string_view v = trim(a.value);
            aspect = v.substr(0, v.find(' '));
            slice = v.find("slice") != std::string_view::npos;
        } else {
            applyAttribute(a.name, a.value);
        }
    }
    // Converted after the loop, so that a font-size written after the width still counts for em.
    // Without a usable size the view box's is taken, and failing that zero, which makes finish
    // measure the drawing.
    document->width = hasWidth ? toPixels(width, 0, 0) : (hasViewBox ? viewWidth : 0.0f);
    document->height = hasHeight ? toPixels(height, 0, 0) : (hasViewBox ? viewHeight : 0.0f);
    if (!hasViewBox) {
        // Without a view box user units are pixels, so percentages refer to the picture and no fit
        // is needed.
        viewWidth = document->width;
        viewHeight = document->height;
        return;
    }
    // The view box is fitted into the picture as preserveAspectRatio says.
    float sx = document->width / viewWidth;
    float sy = document->height / viewHeight;
    float tx = 0.0f;
    float ty = 0.0f;
    if (aspect != "none") {
        // Meet takes the smaller scale so that all of the box shows; slice takes the larger so
        // that the picture is covered. A box of 100 by 50 in a picture of 200 by 200 has scales 2
        // and 4: meet uses 2, leaves 100 spare in height and centres with ty = 50.
        const float s = slice ? std::max(sx, sy) : std::min(sx, sy);
        const float spareX = document->width - viewWidth * s;
        const float spareY = document->height - viewHeight * s;
        if (aspect.find("xMid") != std::string_view::npos) tx = spareX * 0.5f;
        if (aspect.find("xMax") != std::string_view::npos) tx = spareX;
        if (aspect.find("YMid") != std::string_view::npos) ty = spareY * 0.5f;
        if (aspect.find("YMax") != std::string_view::npos) ty = spareY;
        sx = sy = s;
    }
    // Subtracting the scaled minimum moves the view box's corner to (tx, ty).
    const Transform fit = {{sx, 0, 0, sy, tx - viewMinX * sx, ty - viewMinY * sy}};
    // The fit goes outside a transform written on the svg element itself.
    attr().transform = Transform::compose(fit, attr().transform);
}

void Parser::parseShape(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    push();
    applyAttributes(attributes);
    // Geometry is read from the XML attributes alone; a cx or width inside a style declaration is
    // not seen here.
    auto value = [&attributes](std::string_view key) -> std::string_view {
        for (const XmlAttribute& a : attributes)
            if (a.name == key) return a.value;
        return {};
    };
    auto has = [&attributes](std::string_view key) {
        return std::any_of(attributes.begin(), attributes.end(), [key](const XmlAttribute& a) { return a.name == key; });
    };
    if (name == "path") {
        builder.parsePathData(value("d"));
    } else if (name == "rect") {
        // A radius of -1 marks one that was not written, as distinct from a written 0.
        builder.addRect(lengthX(value("x")), lengthY(value("y")), extentX(value("width")), extentY(value("height")),
                        has("rx") ? extentX(value("rx")) : -1.0f, has("ry") ? extentY(value("ry")) : -1.0f);
    } else if (name == "circle") {
        const float r = lengthAny(value("r"));
        builder.addEllipse(lengthX(value("cx")), lengthY(value("cy")), r, r);
    } else if (name == "ellipse") {
        builder.addEllipse(lengthX(value("cx")), lengthY(value("cy")), extentX(value("rx")), extentY(value("ry")));
    } else if (name == "line") {
        builder.moveTo(lengthX(value("x1")), lengthY(value("y1")));
        builder.lineTo(lengthX(value("x2")), lengthY(value("y2")));
    } else {
        // Polyline and polygon end up here, and the flag tells them apart.
        builder.addPoints(value("points"), name == "polygon");
    }
    // The points leave the builder already in picture space, so the transform must be complete by
    // now. That is why the attributes were applied before the geometry was built.
    addShape(builder.take(attr().transform));
    pop();
}

void Parser::addShape(std::vector<Path> paths) {
    // An element without geometry leaves no shape behind.
    if (paths.empty()) return;
    const Attributes& a = attr();
    Shape shape;
    shape.id = a.id;
    shape.classes = a.classes;
    shape.opacity = a.opacity;
    // Widths and dashes are plain numbers that a transform cannot be applied to, so its average
    // scale stands in for it.
    const float scale = a.transform.averageScale();
    shape.strokeWidth = a.strokeWidth * scale;
    shape.strokeDashOffset = a.dashOffset * scale;
    for (float dash : a.dashes)
        shape.strokeDashArray.push_back(dash * scale);
    shape.lineJoin = a.lineJoin;
    shape.lineCap = a.lineCap;
    shape.miterLimit = a.miterLimit;
    shape.fillRule = a.fillRule;
    shape.visible = a.visible;
    shape.paths = std::move(paths);
    // Start inverted, so that the first path's bounds replace them in the min and max below.
    shape.bounds[0] = shape.bounds[1] = 1e30f;
    shape.bounds[2] = shape.bounds[3] = -1e30f;
    for (const Path& path : shape.paths) {
        shape.bounds[0] = std::min(shape.bounds[0], path.bounds[0]);
        shape.bounds[1] = std::min(shape.bounds[1], path.bounds[1]);
        shape.bounds[2] = std::max(shape.bounds[2], path.bounds[2]);
        shape.bounds[3] = std::max(shape.bounds[3], path.bounds[3]);
    }
    // The position this shape takes once it is pushed at the end; queued paints refer to it.
    const size_t index = document->shapes.size();
    auto setPaint = [&](Paint& paint, PaintKind kind, uint32_t color, const std::string& gradient, float opacity,
                        bool stroke) {
        if (kind == PaintKind::Color || kind == PaintKind::Current) {
            paint.type = PaintType::Color;
            // The colour word has a zero alpha byte, so the opacity can be ORed in: 0.5 becomes
            // 127.5 + 0.5 = 128. Current is settled here, after the element's attributes have all
            // been read.
            paint.color = (kind == PaintKind::Current ? a.color : color) |
                          static_cast<uint32_t>(opacity * 255.0f + 0.5f) << 24;
        } else if (kind == PaintKind::Gradient) {
            // The paint keeps type None until resolvePaint finds the gradient, so an unknown id
            // paints nothing.
            pendingPaints.push_back({index, stroke, gradient, a.transform, opacity});
        }
    };
    setPaint(shape.fill, a.fillKind, a.fillColor, a.fillGradient, a.fillOpacity, false);
    setPaint(shape.stroke, a.strokeKind, a.strokeColor, a.strokeGradient, a.strokeOpacity, true);
    if (shape.strokeWidth <= 0.0f) shape.stroke.type = PaintType::None;
    document->shapes.push_back(std::move(shape));
}

// Records what is written on the element and leaves its entry pushed; endElement pops it. The
// stops arrive in between as elements of their own.
void Parser::parseGradient(bool linear, const std::vector<XmlAttribute>& attributes) {
    push();
    applyAttributes(attributes);
    GradientSource source;
    source.linear = linear;
    // Each row ends in nullptr, which stops the loop below; the index of a name is its slot in
    // coords.
    static const char* const kCoordNames[2][5] = {{"x1", "y1", "x2", "y2", nullptr},
                                                  {"cx", "cy", "r", nullptr, nullptr}};
    for (const XmlAttribute& a : attributes) {
        for (int i = 0; kCoordNames[linear ? 0 : 1][i] != nullptr; ++i) {
            if (a.name == kCoordNames[linear ? 0 : 1][i]) {
                source.coords[i] = parseLength(a.value);
                source.hasCoord[i] = true;
            }
        }
        if (a.name == "fx") {
            source.fx = parseLength(a.value);
            source.hasFx = true;
        } else if (a.name == "fy") {
            source.fy = parseLength(a.value);
            source.hasFy = true;
        } else if (a.name == "gradientUnits") {
            source.userSpace = trim(a.value) == "userSpaceOnUse";
            source.hasUnits = true;
        } else if (a.name == "gradientTransform") {
            source.transform = parseTransform(a.value);
            source.hasTransform = true;
        } else if (a.name == "spreadMethod") {
            const std::string_view v = trim(a.value);
            source.spread = v == "reflect" ? Spread::Reflect : v == "repeat" ? Spread::Repeat : Spread::Pad;
            source.hasSpread = true;
        } else if (a.name == "xlink:href" || a.name == "href") {
            const std::string_view v = trim(a.value);
            source.href = std::string(v.starts_with("#") ? v.substr(1) : v);
        }
    }
    // Its attributes stay pushed until its end, for its stops to inherit.
    ++openGradients;
    // A later gradient with the same id replaces the earlier one, stops included.
    currentGradient = &(gradients[attr().id] = std::move(source));
}

void Parser::parseStop(const std::vector<XmlAttribute>& attributes) {
    if (currentGradient == nullptr) return;
    push();
    // The stop properties are reset because push copied them from the parent, while color stays
    // inherited for stops that use currentColor.
    attr().stopColor = 0;
    attr().stopCurrent = false;
    attr().stopOpacity = 1.0f;
    attr().stopOffset = 0.0f;
    applyAttributes(attributes);
    const Attributes& a = attr();
    std::vector<GradientStop>& stops = currentGradient->stops;
    // Offsets may not run backwards: after a stop at 0.5, one written at 0.3 is moved up to 0.5.
    const float offset = stops.empty() ? a.stopOffset : std::max(a.stopOffset, stops.back().offset);
    const uint32_t rgb = a.stopCurrent ? a.color : a.stopColor;
    stops.push_back({rgb | static_cast<uint32_t>(a.stopOpacity * 255.0f + 0.5f) << 24, offset});
    pop();
}

const GradientSource* Parser::findGradient(const std::string& id) const {
    const auto found = gradients.find(id);
    return found == gradients.end() ? nullptr : &found->second;
}

// Fills in one queued paint. It merges the gradient with those it links to, builds the transform
// from gradient to picture space, then converts the coordinates. Where it returns early the paint
// stays as addShape left it.
void Parser::resolvePaint(const PendingPaint& pending) {
    const GradientSource* source = findGradient(pending.id);
    if (source == nullptr) return;
    // Attributes and stops not written on the gradient come from the one it
    // links to (a bounded walk, links may form cycles).
    GradientSource merged = *source;
    const GradientSource* link = source;
    for (int step = 0; step < kMaxGradientLinks && !link->href.empty(); ++step) {
        link = findGradient(link->href);
        if (link == nullptr) break;
        // The nearest gradient in the chain wins: once a value is set, links further on no longer
        // change it.
        if (merged.stops.empty()) merged.stops = link->stops;
        if (!merged.hasUnits && link->hasUnits) {
            merged.userSpace = link->userSpace;
            merged.hasUnits = true;
        }
        if (!merged.hasTransform && link->hasTransform) {
            merged.transform = link->transform;
            merged.hasTransform = true;
        }
        if (!merged.hasSpread && link->hasSpread) {
            merged.spread = link->spread;
            merged.hasSpread = true;
        }
        if (link->linear == merged.linear) {
            for (int i = 0; i < 7; ++i) {
                if (!merged.hasCoord[i] && link->hasCoord[i]) {
                    merged.coords[i] = link->coords[i];
                    merged.hasCoord[i] = true;
                }
            }
        }
    }
    if (merged.stops.empty()) return;
    Shape& shape = document->shapes[pending.shape];
    auto gradient = std::make_shared<Gradient>();
    gradient->spread = merged.spread;
    gradient->stops = merged.stops;
    for (GradientStop& stop : gradient->stops) {
        const float alpha = static_cast<float>(stop.color >> 24) * pending.opacity;
        // The opacity is baked into this shape's own stops, so a stop alpha of 128 at fill opacity
        // 0.5 becomes 64.
        stop.color = (stop.color & 0x00FFFFFF) | static_cast<uint32_t>(alpha + 0.5f) << 24;
    }
    Transform space = pending.transform;
    auto coord = [&](int i, float fallback, float origin, float extent) {
        if (!merged.hasCoord[i]) return fallback;
        const Length& length = merged.coords[i];
        if (merged.userSpace) return toPixels(length, origin, extent);
        // In box units "50%" and "0.5" mean the same fraction.
        return length.unit == Unit::Percent ? length.value / 100.0f : length.value;
    };
    if (!merged.userSpace) {
        // Fractions of the shape's own box, measured before its transform.
        Transform inverse;
        // The stored points are already in picture space, so they are taken back through the
        // inverse to get the box along the element's own axes. A transform that cannot be inverted
        // leaves the shape without this paint.
        if (!pending.transform.invert(inverse)) return;
        float lo[2] = {1e30f, 1e30f};
        float hi[2] = {-1e30f, -1e30f};
        for (const Path& path : shape.paths) {
            for (size_t p = 0; p + 1 < path.points.size(); p += 2) {
                float x = 0;
                float y = 0;
                inverse.apply(path.points[p], path.points[p + 1], x, y);
                lo[0] = std::min(lo[0], x);
                lo[1] = std::min(lo[1], y);
                hi[0] = std::max(hi[0], x);
                hi[1] = std::max(hi[1], y);
            }
        }
        // Maps the unit square onto the box. For a shape from (10, 5) to (30, 15) it scales by 20
        // and 10 and moves by (10, 5), so (0.5, 0.5) lands on (20, 10).
        const Transform box = {{hi[0] - lo[0], 0, 0, hi[1] - lo[1], lo[0], lo[1]}};
        space = Transform::compose(space, box);
    }
    // The order matters: a gradient point goes through gradientTransform first, then the box if
    // there is one, then the shape's transform.
    space = Transform::compose(space, merged.transform);
    std::copy(std::begin(space.m), std::end(space.m), gradient->xform);
    const bool fractions = !merged.userSpace;
    if (merged.linear) {
        gradient->x1 = coord(0, 0.0f, viewMinX, viewWidth);
        gradient->y1 = coord(1, 0.0f, viewMinY, viewHeight);
        // When x2 is not written the gradient ends at the right edge, of the box or of the view.
        gradient->x2 = coord(2, fractions ? 1.0f : viewMinX + viewWidth, viewMinX, viewWidth);
        gradient->y2 = coord(3, 0.0f, viewMinY, viewHeight);
    } else {
        gradient->cx = coord(0, fractions ? 0.5f : viewMinX + viewWidth * 0.5f, viewMinX, viewWidth);
        gradient->cy = coord(1, fractions ? 0.5f : viewMinY + viewHeight * 0.5f, viewMinY, viewHeight);
        gradient->r = coord(2, fractions ? 0.5f : diagonal() * 0.5f, 0.0f, diagonal());
        auto focus = [&](bool has, const Length& length, float centre, float origin, float extent) {
            // Without a focus of its own the gradient is centred, which is why cx and cy are
            // worked out first.
            if (!has) return centre;
            if (merged.userSpace) return toPixels(length, origin, extent);
            return length.unit == Unit::Percent ? length.value / 100.0f : length.value;
        };
        gradient->fx = focus(merged.hasFx, merged.fx, gradient->cx, viewMinX, viewWidth);
        gradient->fy = focus(merged.hasFy, merged.fy, gradient->cy, viewMinY, viewHeight);
    }
    Paint& paint = pending.stroke ? shape.stroke : shape.fill;
    paint.type = merged.linear ? PaintType::LinearGradient : PaintType::RadialGradient;
    paint.gradient = std::move(gradient);
}

void Parser::startElement(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    if (name == "style") {
        inStyle = true;
        return;
    }
    // Gradients and stops are handled before the defs test below, because defs is where they are
    // commonly written.
    if (name == "linearGradient" || name == "radialGradient") {
        parseGradient(name == "linearGradient", attributes);
        return;
    }
    if (name == "stop") {
        parseStop(attributes);
        return;
    }
    if (name == "defs") {
        ++defsDepth;
        push();
        applyAttributes(attributes);
        return;
    }
    // Groups inside definitions count for what the gradients there inherit.
    if (name == "g") {
        push();
        applyAttributes(attributes);
    } else if (name == "svg") {
        push();
        // The first svg element sets the picture's size and view; those nested in it act like
        // groups.
        if (!seenSvg) {
            seenSvg = true;
            parseSvg(attributes);
        } else {
            applyAttributes(attributes);
        }
    } else if (defsDepth > 0) {
        return; // definitions draw nothing
    } else if (name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
               name == "polyline" || name == "polygon") {
        parseShape(name, attributes);
    }
}

// Undoes what startElement pushed. Shapes and stops have no case here, as they pop their own entry
// at once.
void Parser::endElement(std::string_view name) {
    if (name == "style") {
        inStyle = false;
    } else if (name == "linearGradient" || name == "radialGradient") {
        if (openGradients > 0) {
            --openGradients;
            pop();
        }
        currentGradient = nullptr;
    } else if (name == "defs") {
        if (defsDepth > 0) --defsDepth;
        pop();
    } else if (name == "g" || name == "svg") {
        pop();
    }
}

// To be called once, after the whole text has been read. Returns null if no svg element was seen,
// and otherwise gives up ownership of the document.
std::unique_ptr<Document> Parser::finish() {
    if (!seenSvg) return nullptr;
    for (const PendingPaint& pending : pendingPaints)
        resolvePaint(pending);
    if (document->width <= 0.0f || document->height <= 0.0f) {
        // No size given: the drawing's own extent.
        float right = 0.0f;
        float bottom = 0.0f;
        for (const Shape& shape : document->shapes) {
            // Shape bounds are in picture space with the origin at the top left, so the largest
            // right and bottom edges give the size. Starting from zero keeps it from going
            // negative.
            right = std::max(right, shape.bounds[2]);
            bottom = std::max(bottom, shape.bounds[3]);
        }
        // Each side is replaced on its own, so a width that was given is kept when just the height
        // is missing.
        if (document->width <= 0.0f) document->width = right;
        if (document->height <= 0.0f) document->height = bottom;
    }
    return std::move(document);
}

} // namespace

std::unique_ptr<Document> parse(std::string_view text, float dpi) {
    Parser parser(dpi);
    // The tokenizer drives the parser through its callbacks, and finish needs them all to have
    // run.
    tokenizeXml(text, parser);
    return parser.finish();
}

} // namespace zr::svg
