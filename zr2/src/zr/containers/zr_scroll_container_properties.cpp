// Reflected properties shared by every scroll container.

#include "zr/containers/zr_scroll_container_base.h"

#include "zr/layout/layout_properties.h"
#include "zr/resource/property/property_detail.h"

namespace zr {

// The six fields of one axis, each a sub-property of its own.
template <> struct RegisterTypeT<ScrollAxisOptions> {
    static constexpr bool kIsComposite = true;
    // Attaches the sub-properties to whichever composite property is passed in. They are
    // function-local statics, so they are built on the first call and a later call with another
    // parent attaches the same objects.
    static void registerProperties(MultiPropertyBase& parent) {
        using O = ScrollAxisOptions;
        constexpr const char* kOwner = "ScrollAxisOptions";
        static auto scrollbar = makeSubProperty<O>("scrollbar", &O::scrollbar, kOwner);
        static auto align = makeSubProperty<O>("align", &O::align, kOwner);
        static auto adapt = makeSubProperty<O>("adapt-content", &O::adaptContent, kOwner);
        static auto adaptTo = makeSubProperty<O>("adapt-to-content", &O::adaptToContent, kOwner);
        static auto overlay = makeSubProperty<O>("overlay", &O::overlay, kOwner);
        static auto autoHide = makeSubProperty<O>("auto-hide", &O::autoHide, kOwner);
        // Pairs each property with its display name, because makeSubProperty is given just the
        // key, the field pointer and the owner. A new field needs both a static above and an entry
        // here, or it is never attached.
        const std::pair<PropertyBase*, const char*> members[] = {
            {&scrollbar, "Scrollbar"},         {&align, "Align Content"}, {&adapt, "Adapt Content"},
            {&adaptTo, "Adapt To Content"}, {&overlay, "Overlay"},     {&autoHide, "Auto Hide"}};
        for (auto [member, displayName] : members) {
            member->displayName = qk::ImmutableString(displayName);
            attachSubProperty(parent, *member);
        }
    }
};

// Builds the table once, on the first call, and hands out the same object afterwards. The lambda
// runs while that static is being initialized, so nothing in it may call back into this function.
WidgetTypeProperties& ZRScrollContainerBase::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRScrollContainerBase";
        using S = ZRScrollContainerBase;
        // Starting from the base widget's table forces that one to be built first, and the
        // properties below are added on top of it.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::None;
        // Properties go through the setter and getter rather than the field, so a reflected write
        // has the same effects as a call from code. The statics outlive the lambda, so references
        // to them stay valid once the table is returned.
        static auto axisX = makeProperty("scroll-axis-x", &S::setScrollAxisOptionsX, &S::getScrollAxisOptionsX, kOwner);
        describeLayoutProperty(built, axisX, "Scroll Axis X", "");
        static auto axisY = makeProperty("scroll-axis-y", &S::setScrollAxisOptionsY, &S::getScrollAxisOptionsY, kOwner);
        describeLayoutProperty(built, axisY, "Scroll Axis Y", "");
        static auto fadeDelay =
            makeProperty("scrollbar-fade-delay", &S::setScrollbarFadeDelay, &S::getScrollbarFadeDelay, kOwner);
        // -1 is the unset marker that flashOverlayScrollbars replaces with the global delay. The
        // clamp has to start at -1 to let it through, while the slider covers just 0 to 3000, so
        // -1 and delays from 3001 to 60000 lie outside the slider.
        fadeDelay.emptyValue = -1;
        fadeDelay.range.clampMin = -1;
        fadeDelay.range.clampMax = 60000;
        fadeDelay.range.sliderRange = std::pair<int, int>(0, 3000);
        describeLayoutProperty(built, fadeDelay, "Scrollbar Fade Delay",
                               "Delay (ms) before an auto-hide overlay scrollbar fades out after scrolling. -1 uses "
                               "the global option default.");
        static auto fadeout =
            makeProperty("overflow-fadeout", &S::setPaintOverflowFadeout, &S::getPaintOverflowFadeout, kOwner);
        describeLayoutProperty(built, fadeout, "Paint Fadeout", "Paint a fadeout when content overflows.");
        static auto clip = makeProperty("clip-always", &S::setClipAlways, &S::getClipAlways, kOwner);
        describeLayoutProperty(built, clip, "Always Clip", "Always clip the scroll content.");
        static auto wheel = makeProperty("wheel-scroll", &S::setWheelScrolling, &S::getWheelScrolling, kOwner);
        describeLayoutProperty(built, wheel, "Wheel Scrolling", "Mouse wheel scroll mode.");
        static auto resize = makeProperty("resize-scroll", &S::setResizeAutoScroll, &S::getResizeAutoScroll, kOwner);
        describeLayoutProperty(built, resize, "Resize Autoscroll", "Auto-scroll on resize to keep content in view.");
        static auto overscroll =
            makeProperty("disable-overscroll", &S::setDisableOverscroll, &S::getDisableOverscroll, kOwner);
        describeLayoutProperty(built, overscroll, "Disable Overscroll",
                               "Suppress rubber-band overscroll/bounce at the scroll edges.");
        static auto axisLock = makeProperty("scroll-predominant-axis", &S::setScrollPredominantAxis,
                                            &S::getScrollPredominantAxis, kOwner);
        describeLayoutProperty(built, axisLock, "Scroll Axis Lock",
                               "Lock pan/trackpad scrolling to the dominant axis: a vertical drag does not drift "
                               "horizontally (and vice versa).");
        return built;
    }();
    return properties;
}

} // namespace zr
