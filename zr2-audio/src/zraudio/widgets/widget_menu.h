#pragma once

#include "qk/math/vec2.h"
#include "zr/file/zr_id.h"

namespace zr {

class ItemSource;
class WidgetEvent;
class ZRMenuWindow;
class ZRWidget;

// Shows a menu made for its target, at a point in the target's coordinates,
// with one row selected (-1 for none). A menu that could not be placed in a
// root is deleted; the result is the menu when it is open.
ZRMenuWindow* showWidgetMenu(ZRMenuWindow* menu, ItemSource* source, qk::Vec2T<int> at, int selectRow);

// The item a menu's Click chose: the id of its item index when it has one
// (what the menu window sends), else the event's value.
ZRID menuClickItemId(const WidgetEvent& event);

// A widget that neither dies nor sits in a dying parent.
bool isAliveMenu(const ZRWidget* widget);

} // namespace zr
