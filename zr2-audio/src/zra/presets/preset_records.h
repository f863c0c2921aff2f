#pragma once

#include "zra/presets/file_id.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zra {

enum class MetaKind : int32_t { Text = 0, LongText = 1, Toggle = 2, Rating = 3 };

// One metadata field that presets carry. The key is written into the
// metadata file as it stands, so it never holds "=", a line break or a
// leading "[" (PresetLibrary::configure refuses such keys).
struct MetaField {
    std::string key;
    std::string label;
    MetaKind kind = MetaKind::Text;
    bool searchable = false;
};

// Tags (ids into PresetIndex::tags, in the order they were added) and field
// values. An empty value records that a value of the base was taken away.
struct PresetMeta {
    std::vector<uint16_t> tags;
    std::map<std::string, std::string> fields;

    bool empty() const { return tags.empty() && fields.empty(); }
};

struct BankRec;

// Slot scheme of a bank, handed out by PresetLibrary::layoutFor; it outlives
// the library.
struct BankLayout {
    std::string id;
    int32_t slots = 0;
    std::function<std::string(int32_t slot)> slotLabel;
    // Returns the slot a file stem names (negative for none) and the rest of
    // the stem as the display name.
    std::function<int32_t(const std::string& stem, std::string& name)> parseName;
    std::function<std::string(int32_t slot, const std::string& name)> fileStem;
};

struct PresetRec {
    int32_t program = -1;  // factory program number; -1 for a preset file
    std::string path;      // empty for a factory program
    std::string name;
    int32_t bank = -1;
    int32_t slot = -1;
    std::string key;  // metadata key
    PresetMeta meta;
    PresetMeta base;  // what the preset has without the metadata file
    std::string hay;  // search text, folded (qk::unicode::foldForCompare)
    // The file as listed or saved (none where not known): what tells it
    // from another file given its name later.
    FileId file;

    bool isFile() const { return program < 0; }
};

struct BankRec {
    std::string path;  // names from the top level down joined by "/"
    std::string name;
    std::string dir;  // empty for a bank without a folder
    int32_t parent = -1;
    std::vector<int32_t> children;
    std::vector<int32_t> presets;  // in display order
    const BankLayout* layout = nullptr;
    bool factory = false;
    bool programs = false;

    bool slotted() const { return layout != nullptr && layout->slots > 0; }
    bool writable() const { return !factory && !dir.empty(); }
};

} // namespace zra
