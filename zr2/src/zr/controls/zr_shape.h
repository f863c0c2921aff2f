#pragma once

#include "qk/math/color.h"
#include "qk/math/vec2.h"
#include "zr/graphics/image/image.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/property_t.h"
#include "zr/resource/property/render_enum_keywords.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

enum class ShapeType : int32_t { Rect = 0, Ellipse = 1, Polygon = 2, Star = 3 };

// Draws one outline across the area inside its padding (box, oval, n-gon or
// star), filled flat or with a gradient and outlined plain or dashed. It
// may blend, may clip what it holds to the outline, and its paint order
// says which of fill, outline and held widgets lands on top. UI thread.
class ZRShape : public ZRWidget {
    ZR_TYPED_OBJECT(ZRShape, ZRWidget)

public:
    enum class PaintOrder : int32_t {
        FillStrokeChildren = 0,
        StrokeFillChildren = 1,
        FillChildrenStroke = 2,
        StrokeChildrenFill = 3,
        ChildrenFillStroke = 4,
        ChildrenStrokeFill = 5
    };
    enum class FillType : int32_t { None = 0, Color = 1, Pattern = 2, LinearGradient = 3, BoxGradient = 4, RadialGradient = 5 };
    enum class StrokeType : int32_t { None = 0, Solid = 1, Dashed = 2 };

    struct Shape {
        ShapeType type = ShapeType::Rect;
        bool clipPath = false;
        float cornerRadius = 0.0f; // design units
        int32_t cornerCount = 5;   // below 2 counts as 2
        float ratio = 0.5f;        // a star's inner radius over its outer
        PaintOrder paintOrder = PaintOrder::FillStrokeChildren;
        BlendMode blendMode = BlendMode::Alpha;
        qk::Color textColor;
    };
    // Gradient and pattern coordinates are the widget's own pixels.
    struct PatternSpec {
        qk::Vec2T<float> center{0, 0}, size{200, 200};
        float angle = 0;
    };
    struct LinearGradientSpec {
        qk::Vec2T<float> start{0, 0}, end{500, 500};
        qk::Color innerColor{0, 0, 255}, outerColor{255, 0, 0};
    };
    struct BoxGradientSpec {
        qk::Vec2T<float> topLeft{0, 0}, size{500, 500};
        float fade = 50, radius = 100;
        qk::Color innerColor{255, 0, 0}, outerColor{0, 255, 0};
    };
    struct RadialGradientSpec {
        qk::Vec2T<float> center{0, 0};
        float innerRadius = 0, outerRadius = 500;
        qk::Color innerColor{0, 0, 255}, outerColor{255, 255, 255};
    };
    struct Fill {
        FillType type = FillType::Color;
        qk::Color color{255, 0, 255};
        PatternSpec pattern;
        LinearGradientSpec linearGradient;
        BoxGradientSpec boxGradient;
        RadialGradientSpec radialGradient;
        Image image;
    };
    struct Stroke {
        StrokeType type = StrokeType::Solid;
        float width = 1.0f; // design units
        DashParameters dashes{20.0f, 0.5f, 0.0f};
        qk::Color color{0, 0, 0};
        Image image;
    };

    std::string_view cssTypeName() const override { return "ZRShape"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // Whole records; each repaints and keeps the images of the fill and
    // stroke records. The reflected properties write the records directly.
    void setShape(const Shape& s);
    const Shape& getShape() const { return shapeSpec; }
    void setFill(const Fill& f);
    const Fill& getFill() const { return fillSpec; }
    void setStroke(const Stroke& s);
    const Stroke& getStroke() const { return strokeSpec; }

    Shape& shape() { return shapeSpec; }
    Fill& fill() { return fillSpec; }
    Stroke& stroke() { return strokeSpec; }

    // Pictures for the pattern fill and the image stroke; a path is looked
    // up at the widget's DPI and loaded when not cached.
    void setFillImage(const Image& image);
    void setStrokeImage(const Image& image);
    void setFillImagePath(const qk::ImmutableString& path);
    void setStrokeImagePath(const qk::ImmutableString& path);
    Image getFillImage() const { return fillSpec.image; }
    Image getStrokeImage() const { return strokeSpec.image; }
    qk::ImmutableString getFillImagePath() const { return imagePath(fillSpec.image); }
    qk::ImmutableString getStrokeImagePath() const { return imagePath(strokeSpec.image); }

    // The shape's outline over rect, as a path of the list.
    void addPath(DrawList& list, const qk::RectT<int>& r) const;

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    enum Part : uint8_t { kFill = 1, kStroke = 2 };
    // Which parts go before and after the children.
    uint8_t partsBeforeChildren() const;
    uint8_t partsAfterChildren() const;
    bool fillFirst(bool afterChildren) const;
    void paintParts(DrawList& list, uint8_t parts, bool fillBeforeStroke) const;
    void paintFill(DrawList& list) const;
    void paintStroke(DrawList& list) const;
    static qk::ImmutableString imagePath(const Image& image);
    Image imageAtOwnDpi(const qk::ImmutableString& path) const;

    Shape shapeSpec;
    Fill fillSpec;
    Stroke strokeSpec;
};

template <> struct EnumInfoDef<ShapeType> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "rect"}, {0, 1, "ellipse"}, {0, 2, "polygon"}, {0, 3, "star"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};
template <> struct EnumInfoDef<ZRShape::PaintOrder> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "fill-stroke-children"}, {0, 1, "stroke-fill-children"},
                                              {0, 2, "fill-children-stroke"}, {0, 3, "stroke-children-fill"},
                                              {0, 4, "children-fill-stroke"}, {0, 5, "children-stroke-fill"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};
template <> struct EnumInfoDef<ZRShape::FillType> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"},           {0, 1, "color"},
                                              {0, 2, "pattern"},        {0, 3, "linear-gradient"},
                                              {0, 4, "box-gradient"},   {0, 5, "radial-gradient"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};
template <> struct EnumInfoDef<ZRShape::StrokeType> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "solid"}, {0, 2, "dashed"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// The shape's records as composite reflected values (zr_shape_properties.cpp).
#define ZR_SHAPE_COMPOSITE(T)                                                                                      \
    template <> struct RegisterTypeT<T> {                                                                          \
        static constexpr bool kIsComposite = true;                                                                 \
        static void registerProperties(MultiPropertyBase& parent);                                                 \
    };
ZR_SHAPE_COMPOSITE(ZRShape::Shape)
ZR_SHAPE_COMPOSITE(ZRShape::Fill)
ZR_SHAPE_COMPOSITE(ZRShape::Stroke)
ZR_SHAPE_COMPOSITE(ZRShape::PatternSpec)
ZR_SHAPE_COMPOSITE(ZRShape::LinearGradientSpec)
ZR_SHAPE_COMPOSITE(ZRShape::BoxGradientSpec)
ZR_SHAPE_COMPOSITE(ZRShape::RadialGradientSpec)
ZR_SHAPE_COMPOSITE(DashParameters)
#undef ZR_SHAPE_COMPOSITE

} // namespace zr
