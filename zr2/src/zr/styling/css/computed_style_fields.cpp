/*
 * Maps a property to the address of the record fields that hold its number: the float itself, the
 * flag that makes it a percentage and the flag that marks an offset as set. The three lookups
 * switch on the same property but cover different sets, so a caller tests each result for null by
 * itself. They hold no state and hand out pointers into the record they are given, valid as long
 * as that record is.
 */
#include "zr/styling/css/computed_style_fields.h"

namespace zr::css {

// The const overloads in the header reach this through a const_cast, possibly with a constant
// record, so the body may only take addresses and must not write to s.
float* floatFieldOf(ComputedStyle& s, PropertyID property) {
    switch (property) {
    case kPaddingTop:
        return &s.paddingTop;
    case kPaddingRight:
        return &s.paddingRight;
    case kPaddingBottom:
        return &s.paddingBottom;
    case kPaddingLeft:
        return &s.paddingLeft;
    case kMarginTop:
        return &s.marginTop;
    case kMarginRight:
        return &s.marginRight;
    case kMarginBottom:
        return &s.marginBottom;
    case kMarginLeft:
        return &s.marginLeft;
    case kMinWidth:
        return &s.minWidth;
    case kMinHeight:
        return &s.minHeight;
    case kMaxWidth:
        return &s.maxWidth;
    case kMaxHeight:
        return &s.maxHeight;
    case kRowGap:
        return &s.rowGap;
    case kColumnGap:
        return &s.columnGap;
    // Each border width shares a union with its short name, so a write through this pointer also
    // shows up in borderTop and its siblings.
    case kBorderTopWidth:
        return &s.borderTopWidth;
    case kBorderRightWidth:
        return &s.borderRightWidth;
    case kBorderBottomWidth:
        return &s.borderBottomWidth;
    case kBorderLeftWidth:
        return &s.borderLeftWidth;
    case kOutlineWidth:
        return &s.outlineWidth;
    case kOutlineOffset:
        return &s.outlineOffset;
    case kColumnRuleWidth:
        return &s.columnRuleWidth;
    case kRowRuleWidth:
        return &s.rowRuleWidth;
    case kBorderTopLeftRadius:
        return &s.borderTopLeftRadius;
    case kBorderTopRightRadius:
        return &s.borderTopRightRadius;
    case kBorderBottomRightRadius:
        return &s.borderBottomRightRadius;
    case kBorderBottomLeftRadius:
        return &s.borderBottomLeftRadius;
    case kTextDecorationThickness:
        return &s.textDecorationThickness;
    case kTextIndent:
        return &s.textIndent;
    case kOpacity:
        return &s.opacity;
    // Only the rotation; translation, scale and skew have properties of their own below.
    case kTransform:
        return &s.transformRotate;
    case kTranslateX:
        return &s.translateX;
    case kTranslateY:
        return &s.translateY;
    case kScaleX:
        return &s.scaleX;
    case kScaleY:
        return &s.scaleY;
    case kTransformOriginX:
        return &s.transformOriginX;
    case kTransformOriginY:
        return &s.transformOriginY;
    case kSkewX:
        return &s.skewX;
    case kSkewY:
        return &s.skewY;
    // Only the blur radius. The filterFunctions list and its count are separate fields that a
    // caller has to handle itself.
    case kFilter:
        return &s.filterBlur;
    case kTop:
        return &s.top;
    case kLeft:
        return &s.left;
    case kRight:
        return &s.right;
    case kBottom:
        return &s.bottom;
    case kWidth:
        return &s.width;
    case kHeight:
        return &s.height;
    case kBackgroundPositionX:
        return &s.backgroundPositionX;
    case kBackgroundPositionY:
        return &s.backgroundPositionY;
    case kPrefWidth:
        return &s.prefWidth;
    case kPrefHeight:
        return &s.prefHeight;
    case kScrollFadeSize:
        return &s.scrollFadeSize;
    default:
        return nullptr;
    }
}

uint8_t* percentFlagOf(ComputedStyle& s, PropertyID property) {
    switch (property) {
    case kBorderTopLeftRadius:
        return &s.borderTopLeftRadiusPercent;
    case kBorderTopRightRadius:
        return &s.borderTopRightRadiusPercent;
    case kBorderBottomRightRadius:
        return &s.borderBottomRightRadiusPercent;
    case kBorderBottomLeftRadius:
        return &s.borderBottomLeftRadiusPercent;
    case kBackgroundPositionX:
        return &s.backgroundPositionXPercent;
    case kBackgroundPositionY:
        return &s.backgroundPositionYPercent;
    case kTranslateX:
        return &s.translateXPercent;
    case kTranslateY:
        return &s.translateYPercent;
    // The origin starts as 50 with this flag at 1, meaning 50%. Storing 20 pixels therefore also
    // needs the flag cleared, or the value reads as 20%.
    case kTransformOriginX:
        return &s.transformOriginXPercent;
    case kTransformOriginY:
        return &s.transformOriginYPercent;
    case kTop:
        return &s.topPercent;
    case kLeft:
        return &s.leftPercent;
    case kRight:
        return &s.rightPercent;
    case kBottom:
        return &s.bottomPercent;
    case kWidth:
        return &s.widthPercent;
    case kHeight:
        return &s.heightPercent;
    default:
        return nullptr;
    }
}

// Offsets start at 0, which is also a valid declared value, so only this flag tells "top: 0" from
// no top. A gap property gets null here although the record has rowGapSet and columnGapSet.
uint8_t* offsetSetFlagOf(ComputedStyle& s, PropertyID property) {
    switch (property) {
    case kTop:
        return &s.topSet;
    case kLeft:
        return &s.leftSet;
    case kRight:
        return &s.rightSet;
    case kBottom:
        return &s.bottomSet;
    default:
        return nullptr;
    }
}

} // namespace zr::css
