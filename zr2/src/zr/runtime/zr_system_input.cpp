#include "zr/input/input_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"

namespace zr {

TouchState* ZRSystem::getTouchState(Context* context) {
    InputState* input = InputState::of(context);
    return input ? &input->touches : nullptr;
}
TouchState* ZRSystem::getTouchState() {
    return getTouchState(ms_currentContext);
}

KeyboardState* ZRSystem::getKeyboardState(Context* context) {
    InputState* input = InputState::of(context);
    return input ? &input->keyboard : nullptr;
}
KeyboardState* ZRSystem::getKeyboardState() {
    return getKeyboardState(ms_currentContext);
}

MouseState* ZRSystem::getMouseState(Context* context) {
    InputState* input = InputState::of(context);
    return input ? &input->mouse : nullptr;
}
MouseState* ZRSystem::getMouseState() {
    return getMouseState(ms_currentContext);
}

Viewport* ZRSystem::getMainViewport(Context* context) {
    ViewportMgr* mgr = ViewportMgr::instance(context);
    return mgr ? mgr->getMainViewport() : nullptr;
}
Viewport* ZRSystem::getMainViewport() {
    return getMainViewport(ms_currentContext);
}

ZRViewportRoot* ZRSystem::getMainRoot(Context* context) {
    ViewportMgr* mgr = ViewportMgr::instance(context);
    return mgr ? mgr->getMainRoot() : nullptr;
}
ZRViewportRoot* ZRSystem::getMainRoot() {
    return getMainRoot(ms_currentContext);
}

} // namespace zr
