/*
 * Turns a context's untyped target into a typed object, casting by target type; a null target or
 * any other type gives null.
 */
#include "zr/model/property/property_tree.h"

#include "zr/widget/zr_widget.h"

namespace zr {

const TypedObject* typedTargetOf(const PropertyContext& context) {
    if (context.target == nullptr) return nullptr;
    if (context.targetType == PropertyContext::Widget) return static_cast<ZRWidget*>(context.target);
    if (context.targetType == PropertyContext::Object) return static_cast<TypedObject*>(context.target);
    return nullptr;
}

} // namespace zr
