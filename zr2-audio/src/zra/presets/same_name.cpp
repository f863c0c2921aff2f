#include "zra/presets/same_name.h"

#include "qk/string/normal_form.h"

namespace zra {

bool isSameNamedEntry(std::string_view path, std::string_view other) {
    const size_t nameAt = path.rfind('/') + 1;
    if (other.size() <= nameAt || other.compare(0, nameAt, path.substr(0, nameAt)) != 0 ||
        other.find('/', nameAt) != std::string_view::npos)
        return false;
    return qk::unicode::equalFolded(other.substr(nameAt), path.substr(nameAt));
}

} // namespace zra
