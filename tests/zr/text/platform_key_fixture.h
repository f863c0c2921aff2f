#pragma once

#include "edit_field_fixture.h"

#include <string_view>

namespace zr::test {

// Keys and characters on the way the native layer sends them: through the
// platform's input, its shortcut table first, then the focused widget and
// the focus mover, a frame after each.
class PlatformKeyFixture : public EditFieldFixture {
protected:
    void frame() {
        ZRSystem::getIO().frame();
        ZRSystem::setCurrentContext(context);
    }
    void press(Key k, ModifierKeys m = 0) {
        ZRSystem::getIO().invokeKey(vp, k, false, m, true, 0, 0, Key::None);
        frame();
        ZRSystem::getIO().invokeKey(vp, k, false, m, false, 0, 0, Key::None);
        frame();
    }
    void typeKeys(std::string_view utf8) {
        int pos = 0;
        while (pos < int(utf8.size()))
            ZRSystem::getIO().invokeChar(vp, int(qk::utf8::decodeNext(utf8.data(), &pos, int(utf8.size()))), false, 0);
        frame();
    }
};

} // namespace zr::test
