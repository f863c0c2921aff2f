#pragma once

// What both sides of the list benchmark do, so that our process and the
// GTK 4 peer's run the same sizes, texts and edits: a plain generator each
// side calls, holding no toolkit type.

#include <cstdint>
#include <string>

namespace bench::lists {

constexpr int kItems = 1000000;
constexpr int kScrollFrames = 600;
constexpr int kEdits = 10000;
constexpr int kWidth = 400, kHeight = 600;
constexpr float kFontSize = 14.0f;
// Interleaved pairs of whole runs (build, scroll, edits, edits unviewed).
constexpr int kPairs = 5;

inline std::string itemText(int64_t i) {
    return "List item number " + std::to_string(i);
}

// One edit of the script: insert a new item before `row` (the count means
// at the end) or remove the item at `row`.
struct Edit {
    bool insert = false;
    int row = 0;
};

// The same sequence of random edits on both sides, against a list that
// starts with kItems items; every count stays well above zero.
class EditScript {
public:
    Edit next(int count) {
        const uint64_t r = step();
        Edit e;
        e.insert = (r >> 63) != 0;
        const int range = e.insert ? count + 1 : count;
        e.row = int((r & 0xffffffffu) % uint64_t(range));
        return e;
    }

private:
    // splitmix64
    uint64_t step() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint64_t state = 0x5eed;
};

// The peer answers each "run" line with one line of these, in this order.
struct RunTimes {
    double build = 0;
    double scroll = 0;
    double edits = 0;
    // The same edits on a list that no view shows.
    double sourceEdits = 0;
};

} // namespace bench::lists
