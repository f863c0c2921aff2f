/*
 * Answers type queries for the root class, where the chain of Base calls made by the
 * ZR_TYPED_OBJECT overrides ends; the root fills slot 0 of both lists.
 */
#include "zr/object/typed_object.h"

namespace zr {

void const* TypedObject::typeId() const {
    return staticTypeId();
}

bool TypedObject::isOfTypeId(void const* id) const {
    return id == staticTypeId();
}

char const* TypedObject::className() const {
    return staticClassName();
}

int TypedObject::typeLevel() const {
    return kTypeLevel;
}

void TypedObject::classNameList(char const** out) const {
    out[0] = staticClassName();
}

void TypedObject::typeIdList(void const** out) const {
    out[0] = staticTypeId();
}

// Without an interface of its own, a class answers for itself and its bases.
bool TypedObject::implementsInterface(void const* id) const {
    return isOfTypeId(id);
}

void* TypedObject::_castToInterface(TypedObject const*, void const*) const {
    return nullptr;
}

} // namespace zr
