#include "zr/resource/parser/color_expr.h"

#include "qk/string/format.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/runtime/logger.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// The arguments of one function call, looked up by child name.
class Call {
public:
    Call(ZRNode* node, std::string_view function, Logger& logger, int depth)
        : node(node), function(function), logger(logger), depth(depth) {}

    // The child with that name, or null after logging that it is missing.
    ZRNode* require(std::string_view childName) {
        ZRNode* child = node->getNodeInternal(childName);
        if (child == nullptr) {
            node->logNodeToken(logger, LogLevel::Error,
                               qk::formatImmutable("ColorExpr '{}': Node '{}' not found", function, childName));
        }
        return child;
    }
    ZRNode* optional(std::string_view childName) { return node->getNodeInternal(childName); }
    // The number argument's node, reference followed.
    ZRNode* number(ZRNode* child) { return child != nullptr ? ZRNodeRefTree::followNodeRef(child, logger) : nullptr; }
    bool eval(qk::Color& out, ZRNode* child) { return ColorExpr::eval(out, child, logger, depth + 1); }

private:
    ZRNode* node;
    std::string_view function;
    Logger& logger;
    int depth;
};

bool isNumber(const ZRValue& value) {
    ZRValue::Type type = value.getType();
    return type == ZRValue::Double || type == ZRValue::Int || type == ZRValue::Uint64;
}

// The value as a weight in [0, 1]; NaN counts as 0.
float weightOf(const ZRValue& value) {
    float w = value.getFloat();
    if (std::isnan(w)) return 0.0f;
    return std::clamp(w, 0.0f, 1.0f);
}

bool shiftLightness(qk::Color& out, Call& call, std::string_view function) {
    ZRNode* value = call.number(call.require("value"));
    ZRNode* color = call.require("color");
    if (color == nullptr || value == nullptr) return false;
    if (!call.eval(out, color)) return false;
    float v = value->getValue().getFloat();
    if (function == "Lighten") out = out.lighten(v);
    else if (function == "Darken") out = out.darken(v);
    else out = out.transparent(v);
    return true;
}

bool alphaBlend(qk::Color& out, Call& call) {
    ZRNode* color = call.require("color");
    ZRNode* background = call.require("background");
    ZRNode* value = call.number(call.optional("value"));
    if (color == nullptr || background == nullptr) return false;
    qk::Color c;
    qk::Color b;
    if (!call.eval(c, color) || !call.eval(b, background)) return false;
    float w = value != nullptr && isNumber(value->getValue()) ? weightOf(value->getValue()) : 1.0f;
    out = c.alphaBlend(b, w);
    return true;
}

bool prominent(qk::Color& out, Call& call, bool more) {
    ZRNode* color = call.require("color");
    ZRNode* background = call.require("background");
    ZRNode* value = call.number(call.require("value"));
    if (color == nullptr || background == nullptr || value == nullptr) return false;
    qk::Color b;
    qk::Color c;
    if (!call.eval(b, background) || !call.eval(c, color)) return false;
    if (!isNumber(value->getValue())) return false;
    float w = weightOf(value->getValue());
    qk::Color darker = c.darken(w);
    qk::Color lighter = c.lighten(w);
    float lb = b.relativeLuminance();
    float fromLighter = std::fabs(lighter.relativeLuminance() - lb);
    float fromDarker = std::fabs(darker.relativeLuminance() - lb);
    bool darkerIsFarther = fromLighter < fromDarker;
    out = more == darkerIsFarther ? darker : lighter;
    return true;
}

bool moreProminentColor(qk::Color& out, Call& call) {
    ZRNode* first = call.require("color1");
    ZRNode* second = call.require("color2");
    ZRNode* third = call.optional("color3");
    ZRNode* background = call.require("background");
    if (first == nullptr || second == nullptr || background == nullptr) return false;
    qk::Color a;
    qk::Color e;
    qk::Color b;
    if (!call.eval(a, first) || !call.eval(e, second) || !call.eval(b, background)) return false;
    out = b.moreProminentColor(a, e);
    qk::Color extra;
    if (third != nullptr && call.eval(extra, third)) out = b.moreProminentColor(out, extra);
    return true;
}

bool pickByLuminance(qk::Color& out, Call& call, bool darker) {
    ZRNode* first = call.require("color1");
    ZRNode* second = call.require("color2");
    if (first == nullptr || second == nullptr) return false;
    qk::Color a;
    qk::Color e;
    if (!call.eval(a, first) || !call.eval(e, second)) return false;
    out = darker ? a.darkerColor(e) : a.lighterColor(e);
    return true;
}

} // namespace

bool ColorExpr::eval(qk::Color& out, ZRNode* node, Logger& logger, int depth) {
    if (node == nullptr) return false;
    if (depth >= kMaxDepth) {
        node->logNodeValue(logger, LogLevel::Error, qk::ImmutableString("ColorExpr: Depth limit exceeded"));
        return false;
    }
    ZRNode* reached = ZRNodeRefTree::followNodeRef(node, logger);
    qk::ImmutableString text = reached->getValue().getAsString();
    std::string_view t = text.view();
    if (t.empty()) return false;
    if (t[0] == '#') {
        if (out.setFromString(t)) return true;
        reached->logNodeValue(logger, LogLevel::Error,
                              qk::formatImmutable("ColorExpr: Unknown color format '{}'", t));
        return false;
    }
    Call call(node, t, logger, depth);
    if (t == "Lighten" || t == "Darken" || t == "Transparent") return shiftLightness(out, call, t);
    if (t == "AlphaBlend") return alphaBlend(out, call);
    if (t == "MoreProminent") return prominent(out, call, true);
    if (t == "LessProminent") return prominent(out, call, false);
    if (t == "MoreProminentColor") return moreProminentColor(out, call);
    if (t == "DarkerColor") return pickByLuminance(out, call, true);
    if (t == "LighterColor") return pickByLuminance(out, call, false);
    reached->logNodeValue(logger, LogLevel::Error, qk::formatImmutable("ColorExpr: Unknown node type '{}'", t));
    return false;
}

} // namespace zr
