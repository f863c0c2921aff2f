#pragma once

#include "qk/math/color.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/zr_widget.h"

#include <memory>

namespace zr::test {

// A widget with one member of every property kind, and a class list that
// publishes them the way widget classes do.
class PropWidget : public ZRWidget {
public:
    void setValue(int v) { value = v; }
    int getValue() const { return value; }
    void setRatio(double v) { ratio = v; }
    double getRatio() const { return ratio; }
    void setOpacity(float v) { opacity = v; }
    float getOpacity() const { return opacity; }
    void setSmall(short v) { small = v; }
    short getSmall() const { return small; }
    void setByte(unsigned char v) { byte = v; }
    unsigned char getByte() const { return byte; }
    void setFlag(bool v) { flag = v; }
    bool getFlag() const { return flag; }
    void setId(ZRID v) { id = v; }
    ZRID getId() const { return id; }
    void setText(const qk::ImmutableString& v) { text = v; }
    const qk::ImmutableString& getText() const { return text; }
    void setColor(qk::Color v) { color = v; }
    qk::Color getColor() const { return color; }
    void setGravity(Gravity v) { gravity = v; }
    Gravity getGravity() const { return gravity; }
    void setTextAlign(TextAlign v) { align = v; }
    TextAlign getTextAlign() const { return align; }
    void setState(WidgetState v) { state = v; }
    WidgetState getState() const { return state; }
    void setLayoutParams(const LayoutParams& v) {
        lp = std::make_unique<LayoutParams>(v);
        ++layoutWrites;
    }
    const LayoutParams* getLayoutParams() const { return lp.get(); }
    void setConnectionInfo(const WidgetConnectionInfo& v) { connection = v; }
    WidgetConnectionInfo getConnectionInfo() const { return connection; }
    void setRect(const qk::RectT<int>& v) { rect = v; }
    const qk::RectT<int>& getRect() const { return rect; }
    void setRenderTransform(const RenderTransform& v) { transform = std::make_unique<RenderTransform>(v); }
    const RenderTransform* getRenderTransform() const { return transform.get(); }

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
    static PropWidgetProps& get() {
        static PropWidgetProps props;
        return props;
    }

    decltype(makeProperty("value", &PropWidget::setValue, &PropWidget::getValue)) value =
        makeProperty("value", &PropWidget::setValue, &PropWidget::getValue);
    decltype(makeProperty("ratio", &PropWidget::setRatio, &PropWidget::getRatio)) ratio =
        makeProperty("ratio", &PropWidget::setRatio, &PropWidget::getRatio);
    decltype(makeProperty("opacity", &PropWidget::setOpacity, &PropWidget::getOpacity)) opacity =
        makeProperty("opacity", &PropWidget::setOpacity, &PropWidget::getOpacity);
    decltype(makeProperty("small", &PropWidget::setSmall, &PropWidget::getSmall)) small =
        makeProperty("small", &PropWidget::setSmall, &PropWidget::getSmall);
    decltype(makeProperty("byte", &PropWidget::setByte, &PropWidget::getByte)) byte =
        makeProperty("byte", &PropWidget::setByte, &PropWidget::getByte);
    decltype(makeProperty("flag", &PropWidget::setFlag, &PropWidget::getFlag)) flag =
        makeProperty("flag", &PropWidget::setFlag, &PropWidget::getFlag);
    decltype(makeProperty("id", &PropWidget::setId, &PropWidget::getId)) id =
        makeProperty("id", &PropWidget::setId, &PropWidget::getId);
    decltype(makeProperty("text", &PropWidget::setText, &PropWidget::getText)) text =
        makeProperty("text", &PropWidget::setText, &PropWidget::getText);
    decltype(makeProperty("color", &PropWidget::setColor, &PropWidget::getColor)) color =
        makeProperty("color", &PropWidget::setColor, &PropWidget::getColor);
    decltype(makeProperty("gravity", &PropWidget::setGravity, &PropWidget::getGravity)) gravity =
        makeProperty("gravity", &PropWidget::setGravity, &PropWidget::getGravity);
    decltype(makeProperty("text-align", &PropWidget::setTextAlign, &PropWidget::getTextAlign)) align =
        makeProperty("text-align", &PropWidget::setTextAlign, &PropWidget::getTextAlign);
    decltype(makeProperty("state", &PropWidget::setState, &PropWidget::getState)) state =
        makeProperty("state", &PropWidget::setState, &PropWidget::getState);
    decltype(makeProperty("lp", &PropWidget::setLayoutParams, &PropWidget::getLayoutParams)) lp =
        makeProperty("lp", &PropWidget::setLayoutParams, &PropWidget::getLayoutParams);
    decltype(makeProperty("connection", &PropWidget::setConnectionInfo, &PropWidget::getConnectionInfo)) connection =
        makeProperty("connection", &PropWidget::setConnectionInfo, &PropWidget::getConnectionInfo);
    decltype(makeProperty("rect", &PropWidget::setRect, &PropWidget::getRect)) rect =
        makeProperty("rect", &PropWidget::setRect, &PropWidget::getRect);
    decltype(makeProperty("render-transform", &PropWidget::setRenderTransform,
                          &PropWidget::getRenderTransform)) transform =
        makeProperty("render-transform", &PropWidget::setRenderTransform, &PropWidget::getRenderTransform);
};

} // namespace zr::test
