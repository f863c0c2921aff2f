#pragma once

#include "qk/string/folded_cache.h"
#include "zra/presets/meta_moves.h"
#include "zra/presets/preset_records.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zra {

// The in-memory index of the preset library: banks, presets, the tag table,
// the effective field list and metadata of keys that no preset has yet.
// Bank and preset numbers are positions in `banks` and `presets`, valid
// until the next rescan; tag ids never change (tags are only appended).
// UI thread only.
class PresetIndex {
public:
    struct Query {
        std::string text;       // typed words, split at spaces
        std::vector<int> tags;  // every one must be carried
        int bank = -1;          // subtree searched; negative for all
        std::string field;      // a field that must be set; empty for none
    };

    std::vector<BankRec> banks;
    std::vector<PresetRec> presets;
    // Appended to through tagId only.
    std::vector<std::string> tags;
    std::vector<MetaField> fields;
    std::map<std::string, PresetMeta> pending;
    // What was done to the folder's files that carries metadata elsewhere,
    // as the metadata file keeps it, with this program's own not yet
    // written; in stamp order.
    std::vector<MetaMove> moves;

    // The bank with that path, made with its missing parents when absent.
    int bankAt(const std::string& path);
    // Id of a tag (compared as names are, qk::unicode::nameKey: case and
    // normal form aside, so "Café" typed either way is one tag), appended as
    // typed when new and `add` is set; -1 when there is none.
    int tagId(const std::string& name, bool add);
    static std::string cleanTag(std::string_view name);
    // Sorts every bank's children by name and rebuilds each bank's preset
    // list in display order.
    void sortBanks();
    // Puts one bank's preset list (after a preset was added to it) in
    // display order.
    void sortBank(int bank);

    // Queries.
    std::string title(int n) const;
    void rebuildHay(int n);
    void setField(int n, const std::string& key, const std::string& value);
    void setTag(int n, int tag, bool on);
    void treeOrder(int bank, std::vector<int>& out) const;
    void filter(const Query& q, std::vector<int>& out) const;

    // The metadata text: differences from each preset's base, plus pending
    // (which holds what a key must have after an edit, so it goes before a
    // preset's own), plus the moves. A preset without a key (one that
    // another program deleted) has none written.
    std::string saveMeta() const;
    // Applies a metadata text; unknown keys go to `pending`, which is reset,
    // and the moves replace `moves`.
    // Answers how many lines it could not read (neither a comment, a
    // section nor a key with its value, or holding a zero byte): a file
    // with any is not what this program wrote.
    int loadMeta(std::string_view text);
    static std::string escape(std::string_view text);
    // Keys are written as they stand; one that would read back as something
    // else (a line break or "=" in it, the tag line, a comment, a section
    // line) is left out of the text rather than spoil the lines around it.
    static bool keyReadsBack(std::string_view key, std::string_view value);
    static std::string unescape(std::string_view text);

private:
    // Brings the folded-name lookup up to date with `tags`.
    void syncTagLookup();

    // Names and search texts beyond ASCII, folded once for every scan.
    qk::unicode::FoldedCache folds_;
    std::unordered_map<std::string, int> tagLookup; // name key to the first id
    size_t tagLookupCount = 0;                       // tags entered in it
    std::string tagLookupLast;                       // the last of them, as entered
};

// Folds A to Z to a to z, leaving every other byte.
void foldAsciiInPlace(std::string& text);
std::string foldedAscii(std::string_view text);

} // namespace zra
