#pragma once

#include "zr/file/zr_id.h"

namespace zr {
class ZRWidget;
}

namespace zra {

// Adds or removes one CSS class, touching the widget only when its class
// set really changes (each change restyles it).
void setClass(zr::ZRWidget* widget, zr::ZRID classId, bool on);

} // namespace zra
