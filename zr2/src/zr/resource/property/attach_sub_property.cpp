#include "zr/resource/property/property_detail.h"

namespace zr {

void attachSubProperty(MultiPropertyBase& parent, PropertyBase& sub) {
    parent.subProps.add(sub);
    if (!parent.directRead) sub.directRead = 0;
    if (!parent.directWrite) sub.directWrite = 0;
}

} // namespace zr
