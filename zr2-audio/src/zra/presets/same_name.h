#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace zra {

// Whether `other` is an entry of the folder that holds `path` whose name is
// the same name (qk::unicode::sameName: normal form and simple case folding
// aside). The bytes on disk may differ, as an NFD name from a Mac's disk
// differs from the NFC one typed.
bool isSameNamedEntry(std::string_view path, std::string_view other);

// The name of the folder's entry that is `name` in another case or form
// (or `name` itself, when it is there); empty for none.
std::string sameNamedEntryIn(const std::string& dir, std::string_view name);

// The names of a folder's entries as it was listed, and those a plan gave
// out since, each as one name in any case or form: the " (n)" names the
// library picks for new entries are checked here, so that it never makes
// a twin of a name that is there ("Pad" beside "pad").
class FolderNames {
public:
    enum class Entries { All, Folders };
    explicit FolderNames(const std::string& dir, Entries entries = Entries::All);
    // By the entry's name (with its ending), or its whole path.
    bool holds(std::string_view name) const;
    void add(std::string_view name);

private:
    std::unordered_set<std::string> keys_;
};

} // namespace zra
