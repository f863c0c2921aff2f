#include "zr/resource/property/property_detail.h"

namespace zr {

void attachSubProperty(MultiPropertyBase& parent, PropertyBase& sub) {
    parent.subProps.add(sub);
    if (!parent.directRead) sub.directRead = 0;
    if (!parent.directWrite) sub.directWrite = 0;
}

void attachSubProperties(MultiPropertyBase& parent, std::initializer_list<PropertyBase*> subs) {
    for (PropertyBase* sub : subs)
        attachSubProperty(parent, *sub);
}

} // namespace zr
