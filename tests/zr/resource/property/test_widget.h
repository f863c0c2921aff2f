/*
 * Gives the property tests an object to write to and one set of properties bound to it. A property
 * reaches a member through the write and read pair handed to makeProperty, so a test can set a
 * value through the property and look at the public member, or the other way round. The object
 * holds no link to the properties; a context made by the test brings the two together.
 */
#pragma once

#include "qk/math/color.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/zr_widget.h"

#include <memory>

namespace zr::test {

// An object with one member of every property kind, and the properties over
// them built the way classes register theirs. A typed object rather than a
// widget, so that only the tests about widgets depend on the widget class.
class PropWidget : public TypedObject {
public:
    void writeValue(int v) { value = v; }
    int readValue() const { return value; }
    void writeRatio(double v) { ratio = v; }
    double readRatio() const { return ratio; }
    void writeOpacity(float v) { opacity = v; }
    float readOpacity() const { return opacity; }
    // Backs a property of kind Int, whose value is cut to the member's width on the way in: 70000
    // arrives as 70000 - 65536 = 4464.
    void writeSmall(short v) { small = v; }
    short readSmall() const { return small; }
    // Keeps the low eight bits of a wider number: 300 is stored as 44.
    void writeByte(unsigned char v) { byte = v; }
    unsigned char readByte() const { return byte; }
    void writeFlag(bool v) { flag = v; }
    bool readFlag() const { return flag; }
    void writeId(ZRID v) { id = v; }
    ZRID readId() const { return id; }
    void writeText(const qk::ImmutableString& v) { text = v; }
    const qk::ImmutableString& readText() const { return text; }
    void writeColor(qk::Color v) { color = v; }
    qk::Color readColor() const { return color; }
    void writeGravity(Gravity v) { gravity = v; }
    Gravity readGravity() const { return gravity; }
    void writeTextAlign(TextAlign v) { align = v; }
    TextAlign readTextAlign() const { return align; }
    void writeState(WidgetState v) { state = v; }
    WidgetState readState() const { return state; }
    // Makes a new object on each write, so an address taken from readLayoutParams before is no
    // longer valid. The count shows a test how often a member edit wrote the whole composite back.
    void writeLayoutParams(const LayoutParams& v) {
        lp = std::make_unique<LayoutParams>(v);
        ++layoutWrites;
    }
    // Null until the first write, which the property treats as an absent composite.
    const LayoutParams* readLayoutParams() const { return lp.get(); }
    void writeConnectionInfo(const WidgetConnectionInfo& v) { connection = v; }
    // Returned by value, unlike readRect: the caller gets a copy and no address inside the object.
    WidgetConnectionInfo readConnectionInfo() const { return connection; }
    void writeRect(const qk::RectT<int>& v) { rect = v; }
    const qk::RectT<int>& readRect() const { return rect; }
    void writeRenderTransform(const RenderTransform& v) { transform = std::make_unique<RenderTransform>(v); }
    const RenderTransform* readRenderTransform() const { return transform.get(); }

    int value = 0;
    double ratio = 0;
    float opacity = 1;
    short small = 0;
    unsigned char byte = 0;
    bool flag = false;
    ZRID id = 0;
    qk::ImmutableString text;
    qk::Color color;
    Gravity gravity = Gravity::None;
    TextAlign align = TextAlign::Undefined;
    WidgetState state = WidgetState::None;
    std::unique_ptr<LayoutParams> lp;
    int layoutWrites = 0;
    WidgetConnectionInfo connection;
    qk::RectT<int> rect;
    std::unique_ptr<RenderTransform> transform;
};

// The properties, built once like every registration.
struct PropWidgetProps {
    // Built on the first call and shared by the whole test process. A changed emptyValue or range
    // therefore stays in force for tests that run later, unless the test puts it back.
    static PropWidgetProps& get() {
        static PropWidgetProps props;
        return props;
    }

    // A non-static member cannot be declared auto, so the type is spelled as decltype of the same
    // call. That copy is not evaluated; makeProperty runs once, in the initializer. Both must name
    // the same pair, or the types may no longer match.
    decltype(makeProperty("value", &PropWidget::writeValue, &PropWidget::readValue)) value =
        makeProperty("value", &PropWidget::writeValue, &PropWidget::readValue);
    decltype(makeProperty("ratio", &PropWidget::writeRatio, &PropWidget::readRatio)) ratio =
        makeProperty("ratio", &PropWidget::writeRatio, &PropWidget::readRatio);
    decltype(makeProperty("opacity", &PropWidget::writeOpacity, &PropWidget::readOpacity)) opacity =
        makeProperty("opacity", &PropWidget::writeOpacity, &PropWidget::readOpacity);
    decltype(makeProperty("small", &PropWidget::writeSmall, &PropWidget::readSmall)) small =
        makeProperty("small", &PropWidget::writeSmall, &PropWidget::readSmall);
    decltype(makeProperty("byte", &PropWidget::writeByte, &PropWidget::readByte)) byte =
        makeProperty("byte", &PropWidget::writeByte, &PropWidget::readByte);
    decltype(makeProperty("flag", &PropWidget::writeFlag, &PropWidget::readFlag)) flag =
        makeProperty("flag", &PropWidget::writeFlag, &PropWidget::readFlag);
    decltype(makeProperty("id", &PropWidget::writeId, &PropWidget::readId)) id =
        makeProperty("id", &PropWidget::writeId, &PropWidget::readId);
    decltype(makeProperty("text", &PropWidget::writeText, &PropWidget::readText)) text =
        makeProperty("text", &PropWidget::writeText, &PropWidget::readText);
    decltype(makeProperty("color", &PropWidget::writeColor, &PropWidget::readColor)) color =
        makeProperty("color", &PropWidget::writeColor, &PropWidget::readColor);
    decltype(makeProperty("gravity", &PropWidget::writeGravity, &PropWidget::readGravity)) gravity =
        makeProperty("gravity", &PropWidget::writeGravity, &PropWidget::readGravity);
    // The keyword is not the member's name here: lookups and text use text-align, the code uses
    // align.
    decltype(makeProperty("text-align", &PropWidget::writeTextAlign, &PropWidget::readTextAlign)) align =
        makeProperty("text-align", &PropWidget::writeTextAlign, &PropWidget::readTextAlign);
    decltype(makeProperty("state", &PropWidget::writeState, &PropWidget::readState)) state =
        makeProperty("state", &PropWidget::writeState, &PropWidget::readState);
    // The getter gives a pointer, which lets the property tell an absent composite from one that
    // holds default values.
    decltype(makeProperty("lp", &PropWidget::writeLayoutParams, &PropWidget::readLayoutParams)) lp =
        makeProperty("lp", &PropWidget::writeLayoutParams, &PropWidget::readLayoutParams);
    decltype(makeProperty("connection", &PropWidget::writeConnectionInfo, &PropWidget::readConnectionInfo)) connection =
        makeProperty("connection", &PropWidget::writeConnectionInfo, &PropWidget::readConnectionInfo);
    decltype(makeProperty("rect", &PropWidget::writeRect, &PropWidget::readRect)) rect =
        makeProperty("rect", &PropWidget::writeRect, &PropWidget::readRect);
    decltype(makeProperty("render-transform", &PropWidget::writeRenderTransform,
                          &PropWidget::readRenderTransform)) transform =
        makeProperty("render-transform", &PropWidget::writeRenderTransform, &PropWidget::readRenderTransform);
};

} // namespace zr::test
