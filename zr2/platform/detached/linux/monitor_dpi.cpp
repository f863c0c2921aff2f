/*
 * Works out a DPI for each monitor and scales sizes by it. readMonitors reads the Xft.dpi setting
 * once, then asks XRandR for the monitors and gives that setting and each monitor's pixel and
 * millimetre widths to monitorDpi. monitorOfRect and scaleToMonitor work on the result alone and
 * need no display connection. The only state kept between calls is the flag that guards Xrm's
 * initialisation.
 */
#include "detached/linux/monitor_dpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "detached/linux/window_ops.h"
#include "qk/string/number_text.h"

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

namespace detached {

namespace {

// Densities outside this range come from monitors that report a made-up size.
constexpr double kLowestDensity = 48;
constexpr double kHighestDensity = 600;
// Xft.dpi values outside this range are taken as unset.
constexpr double kLowestSetting = 24;
constexpr double kHighestSetting = 960;

} // namespace

int monitorDpi(int xftDpi, int widthPixels, int widthMillimetres) {
    if (xftDpi > 0)
        return xftDpi;
    double scale = 1;
    if (widthPixels > 0 && widthMillimetres > 0) {
        // 25.4 millimetres make an inch. 3840 pixels over 600 mm give 162.56, which is 1.69 steps
        // of 96 and rounds to scale 2; 1920 pixels over 1600 mm give 30.48, below the lowest
        // density, so the scale stays 1.
        double density = widthPixels * 25.4 / widthMillimetres;
        if (density >= kLowestDensity && density <= kHighestDensity)
            scale = std::max(1.0, std::round(density / 96));
    }
    return dpiFromScale(scale);
}

int xftDpiFromResources(const std::string& resources) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { XrmInitialize(); });
    XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    if (!database)
        return 0;
    char* type = nullptr;
    XrmValue value{};
    int dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        // Copied out because value.addr points into the database, which is destroyed below.
        std::string text(value.addr, value.size);
        char* end = nullptr;
        // A setting of 143.6 is stored as 144, while 10 is out of range and leaves 0, which makes
        // monitorDpi fall back to the physical width.
        double setting = qk::textToDouble(text.c_str(), &end);
        if (end != text.c_str() && setting >= kLowestSetting && setting <= kHighestSetting)
            dpi = int(std::lround(setting));
    }
    XrmDestroyDatabase(database);
    return dpi;
}

int readXftDpi(Display* display) {
    // Read live rather than from the copy Xlib took at connection time, so
    // that a change through xrdb counts.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 4 MiB is read. A missing property leaves data null,
    // which ends as 0.
    XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20, False, XA_STRING, &type,
                       &format, &count, &after, &data);
    std::string resources = data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
    if (data)
        XFree(data);
    return resources.empty() ? 0 : xftDpiFromResources(resources);
}

std::vector<Monitor> readMonitors(Display* display) {
    std::vector<Monitor> monitors;
    int count = 0;
    const int xftDpi = readXftDpi(display);
    XRRMonitorInfo* infos = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) {
        Monitor m;
        m.nativeHandle = uintptr_t(infos[i].name);
        m.x = m.visibleX = infos[i].x;
        m.y = m.visibleY = infos[i].y;
        m.width = m.visibleWidth = infos[i].width;
        m.height = m.visibleHeight = infos[i].height;
        m.dpi = monitorDpi(xftDpi, infos[i].width, infos[i].mwidth);
        m.primary = infos[i].primary != 0;
        // The primary screen comes first; the others keep the server's order.
        if (m.primary)
            monitors.insert(monitors.begin(), m);
        else
            monitors.push_back(m);
    }
    if (infos)
        XRRFreeMonitors(infos);
    // When the server marks no monitor as primary, the first one takes the role, so a list with
    // entries has a primary at its front.
    if (!monitors.empty())
        monitors.front().primary = true;
    return monitors;
}

// The result points into the given vector and lasts only as long as its elements stay in place.
const Monitor* monitorOfRect(const std::vector<Monitor>& monitors, int x, int y, int width, int height) {
    const long centreX = long(x) + width / 2, centreY = long(y) + height / 2;
    const Monitor* found = nullptr;
    for (const Monitor& m : monitors) {
        // Right and bottom edges are exclusive, so a centre on the border of two adjoining
        // monitors belongs to one of them. Of overlapping ones with equal areas the earlier is
        // kept.
        const bool holds = centreX >= m.x && centreX < long(m.x) + m.width && centreY >= m.y &&
                           centreY < long(m.y) + m.height;
        if (holds && (!found || long(m.width) * m.height < long(found->width) * found->height))
            found = &m;
    }
    return found || monitors.empty() ? found : &monitors.front();
}

void scaleToMonitor(const Monitor* monitor, int& width, int& height) {
    if (monitor == nullptr || monitor->dpi <= 0)
        return;
    const double scale = monitor->dpi / 96.0;
    auto scaled = [scale](int size, int room) {
        // The order matters: the cap comes first, then the floor. At scale 1.5 with room for 1920,
        // 800 becomes 1200, 1500 is capped at 1920, and 2500 stays 2500.
        return std::max(size, std::min(int(std::lround(size * scale)), room));
    };
    width = scaled(width, monitor->width);
    height = scaled(height, monitor->height);
}

} // namespace detached
