#pragma once

namespace zr {

// The loaded language tables; finalize releases them at process end.
class Language {
public:
    static Language& instance() {
        static Language language;
        return language;
    }
    void finalize() { ++finalizations; }

    int finalizations = 0;
};

} // namespace zr
