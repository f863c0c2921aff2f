// Path normalisation on arbitrary text: the normal form is a fixed point,
// ".." survives only at the start of a relative path, and the queries stay
// inside the text.
#include "zr/file/file_path.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool hasInnerDotDot(std::string_view text) {
    bool leading = true;
    size_t i = 0;
    while (i <= text.size()) {
        size_t end = text.find('/', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(i, end - i);
        if (part == "..") {
            if (!leading) return true;
        } else if (!part.empty()) {
            leading = false;
        }
        i = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    zr::FilePath const path(text);
    std::string_view const normal = path.view();
    check(!normal.empty());
    check(path.c_str()[path.size()] == '\0');
    // Removing "./" or "x/.." can bring a component such as "c:x" to the front,
    // where it then reads as a drive prefix: only such texts may change again.
    bool const driveLike = normal.size() >= 2 && normal[1] == ':';
    if (!driveLike) check(zr::FilePath(normal).view() == normal);
    if (zr::FilePath::isNormalizedAbsolute(text)) check(normal == text);
    if (path.isAbsolute() && normal[0] == '/') check(!hasInnerDotDot(normal));

    for (std::string_view part : {path.getDirectory(), path.getParent(), path.getFileNameView(),
                                  path.getBaseName(), path.getFileExtension()})
        check(part.empty() ||
              (part.data() >= normal.data() && part.data() + part.size() <= normal.data() + normal.size()));

    zr::FilePath rebuilt;
    rebuilt.setFromComponents(path.burst());
    zr::FilePath const mount("/mount/point");
    zr::FilePath joined = mount;
    joined.append(text);
    check(joined.view()[0] == '/' && zr::FilePath(joined.view()).view() == joined.view());
    path.containsPath(joined);
    path.containsChild(joined);
    return 0;
}
