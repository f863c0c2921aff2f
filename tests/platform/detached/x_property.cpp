#include "x_property.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace detached::test {

std::string readProperty(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    std::string text;
    if (data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            text.append(i ? "," : "").append(std::to_string(uint32_t(reinterpret_cast<unsigned long*>(data)[i])));
    if (data)
        XFree(data);
    return text;
}

} // namespace detached::test
