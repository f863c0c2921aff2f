#pragma once

#include "zra/presets/file_id.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

// What a program sharing the preset folder did to its files that carries
// metadata from one key to another or ends it: a preset renamed or moved
// into another bank, a bank folder renamed, a preset or a bank deleted; and
// a preset file that took a name whose earlier file went without a record
// (a move from the key to itself). The metadata file keeps the latest of
// them, so that any program whose edit was made before it saw one brings
// the edit to where the preset went, or drops it with the preset, whichever
// program did it.
//
// A key ending with "/" stands for every key under that folder.
struct MetaMove {
    // When it was done, as the system clock had it, and unique: moves sort
    // by it ("<16 hex digits of nanoseconds>-<8 hex digits>").
    std::string stamp;
    std::string from;
    std::string to;  // empty for a delete
    // The preset file the move took (as it is where it went) or deleted,
    // where it is known (never of a folder), and the files it replaced at
    // `from` where saves wrote it anew before it moved, oldest first: an
    // edit under the old name that was made on another file, one that had
    // the name before, does not go along.
    FileId file{};
    std::vector<FileId> was{};

    bool deleted() const { return to.empty(); }
    // A file that took the name: nothing moved.
    bool inPlace() const { return from == to; }
    // Whether `id` is the file the move took, as it is or as it was.
    bool identifies(const FileId& id) const;
    // Whether the move takes `key` along (the key itself, or one under the folder).
    bool reaches(std::string_view key) const;
    // Where it takes a key it reaches.
    std::string after(std::string_view key) const;
    bool operator==(const MetaMove&) const = default;
};

// The section of the metadata file that holds the moves. Its key is no
// preset's (a key of a preset never starts with "/"), so earlier versions
// take it for metadata waiting under a name without a file: they keep it,
// merge it field by field and write it back, and show nothing of it.
extern const std::string_view kMetaMovesKey;
// The newest this many stay in the file.
constexpr size_t kKeptMetaMoves = 1000;

// A move done now.
MetaMove newMetaMove(std::string from, std::string to, FileId file = {}, std::vector<FileId> was = {});
MetaMove newMetaDelete(std::string key, FileId file = {});

// Builds the moves from the fields of their section: "<stamp>.from=" and
// "<stamp>.to=" for a move, "<stamp>.gone=" for a delete, each with
// "<stamp>.file=" and a move with "<stamp>.was=" (separated by ",") where
// the files are known (fileIdText). A field of another shape, a move
// missing a part, or one whose key isPresetOrFolderKey refuses, is left
// out. Earlier versions read a move without its files and write it back
// without them; of a file with its birth time, or of more than one earlier
// file, they know nothing.
class MetaMovesReader {
public:
    void field(std::string_view key, std::string value);
    // In stamp order.
    std::vector<MetaMove> take();

private:
    struct Parts {
        std::string from, to, gone, file, was;
    };
    std::map<std::string, Parts, std::less<>> parts_;
};

// The section's lines (none for no moves), in stamp order.
void appendMetaMoves(std::string& out, const std::vector<MetaMove>& moves);
// In stamp order, each stamp once, only the newest kKeptMetaMoves.
void settleMetaMoves(std::vector<MetaMove>& moves);

// Where the moves (in stamp order) take a key of a text that had already
// seen those whose stamps are `known`: those are skipped until the key has
// been moved by another (after which it stands where that one left it, and
// every later move counts). Nullopt when a delete ended it. Where both the
// file the key was meant for (`*file`, when given and known) and a move's
// file are known, the move counts only when it took or deleted that file;
// when it was of another, the key's file had already gone (deleted, or
// replaced where nothing was recorded), unless it was made after that
// other one (after the move itself, of a file that took the name). A move
// of another file onto the name the key stands at ends it the same way: the
// file meant had gone before the other came. `*file` becomes the file the
// moves left.
std::optional<std::string> followMetaKey(std::string_view key, const std::vector<MetaMove>& moves,
                                         const std::set<std::string, std::less<>>& known,
                                         FileId* file = nullptr);

// The stamps of the moves.
std::set<std::string, std::less<>> stampsOf(const std::vector<MetaMove>& moves);
// The moves of `moves` whose stamps `seen` does not hold.
std::vector<MetaMove> movesBeyond(const std::vector<MetaMove>& moves, const std::set<std::string, std::less<>>& seen);

} // namespace zra
