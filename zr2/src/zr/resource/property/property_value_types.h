#pragma once

#include "qk/math/edge_inset.h"
#include "qk/math/range.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/file/zr_id.h"
#include "zr/resource/property/property_t.h"

#include <cstdint>

namespace zr {

// The composite values of the widget-wide properties and the sub-properties
// through which resources, editors and the inspector reach their members.

// A widget's link to a shared named value.
struct WidgetConnectionInfo {
    ZRID name = 0;
    // Look the name up in the process-wide value group, not the nearest one.
    bool global = false;
};

// Size wishes of a widget in design units; kUnset means not specified.
struct LayoutParams {
    static constexpr int kUnset = -5555;

    int minWidth = kUnset;
    int prefWidth = kUnset;
    int maxWidth = kUnset;
    int minHeight = kUnset;
    int prefHeight = kUnset;
    int maxHeight = kUnset;

    // One width for minimum, preferred and maximum; reads kUnset unless the
    // three agree.
    void setWidth(int width) { minWidth = prefWidth = maxWidth = width; }
    int getWidth() const { return minWidth == prefWidth && prefWidth == maxWidth ? prefWidth : kUnset; }
    void setHeight(int height) { minHeight = prefHeight = maxHeight = height; }
    int getHeight() const { return minHeight == prefHeight && prefHeight == maxHeight ? prefHeight : kUnset; }
};

// Scale, rotation and offset a widget is drawn with.
struct RenderTransform {
    float scale = 1.0f;
    float rotation = 0.0f; // degrees
    qk::Vec2T<float> translation;
    qk::Vec2T<float> relativeCenterPoint{0.5f, 0.5f};
    float matrix[6] = {};
    bool hasMatrix = false;

    void setTranslation(const qk::Vec2T<float>& v) { translation = v; }
    qk::Vec2T<float> getTranslation() const { return translation; }
    void setRotation(float degrees) { rotation = degrees; }
    float getRotation() const { return rotation; }
    void setRelativeCenterPoint(const qk::Vec2T<float>& v) { relativeCenterPoint = v; }
    qk::Vec2T<float> getRelativeCenterPoint() const { return relativeCenterPoint; }
    void setScale(float s) { scale = s; }
    float getScale() const { return scale; }
};

template <> struct RegisterTypeT<WidgetConnectionInfo> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<LayoutParams> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<qk::EdgeInset> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<RenderTransform> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<qk::Vec2T<float>> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<qk::RangeT<double>> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<qk::RangeT<int>> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};
template <> struct RegisterTypeT<qk::RectT<int>> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};

} // namespace zr
