/*
 * Takes a factory out of the linked list by rewriting whichever pointer leads to it, the head
 * included; an unlisted one changes nothing.
 */
#include "zr/runtime/base_application.h"

namespace zr {

void ApplicationFactory::unregisterFactory() {
    for (ApplicationFactory** link = &ms_first; *link != nullptr; link = &(*link)->next) {
        if (*link != this) continue;
        *link = next;
        next = nullptr;
        return;
    }
}

} // namespace zr
