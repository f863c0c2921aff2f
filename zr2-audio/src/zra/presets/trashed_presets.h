#pragma once

#include "zr/file/desktop_integration.h"
#include "zra/presets/file_id.h"
#include "zra/presets/preset_records.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

// A preset this program moved to the desktop's trash, with the metadata it
// had. The metadata file keeps it under a key of its own until a file
// comes back under the preset's name as the same file (a restore, by this
// program or by a file manager, moves it back and keeps its identity), or
// until the trash no longer holds it. A new file saved under the name is
// another file and takes none of it.
struct TrashedPreset {
    std::string stamp;  // unique, in the order of the deletes
    std::string key;    // where it was, under the preset folder
    FileId file;
    zr::TrashedItem trash;  // as the delete recorded it; only the item's name is read back
    std::vector<std::string> tags;              // by name
    std::map<std::string, std::string> fields;  // only those with a value
};

// The section that keeps them: "<stamp>.key", "<stamp>.file", "<stamp>.at",
// "<stamp>.info", "<stamp>.tags" (names between commas, which a tag never
// holds) and "<stamp>.field.<field key>". It is metadata waiting under a key
// no preset has (a preset's key never starts with "/"), so it merges field
// by field between two programs, and earlier versions keep it as it is.
extern const std::string_view kTrashedKey;
// The newest this many stay in the file.
constexpr size_t kKeptTrashed = 1000;

// The entries of the section, in stamp order; one missing its key, file or
// place in the trash is left out.
std::vector<TrashedPreset> readTrashed(const PresetMeta& section);
void addTrashed(PresetMeta& section, const TrashedPreset& entry);
void eraseTrashed(PresetMeta& section, std::string_view stamp);

} // namespace zra
