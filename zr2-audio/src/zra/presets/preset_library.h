#pragma once

#include "zr/file/folder_inside.h"
#include "zr/file/replace_file.h"
#include "zra/presets/meta_document.h"
#include "zra/presets/preset_index.h"
#include "zra/presets/trashed_presets.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {
class FileSystemWatcher;
}

namespace zra {

class PluginInstance;

// The instrument's presets: the factory programs as a read-only bank, preset
// files in bank folders below the preset folder, their metadata in one text
// file there, and bank files for export and import.
//
// Edits report failure by their result and a short message in `err` (passed
// empty, left alone on success). Every edit that wrote to the preset folder
// ends with changed(). Every file the library writes goes through
// saveUserFile (a file of its own, then a rename), so a failed write leaves
// the old file whole; a new preset takes its name only when it is free.
// Every write, move and delete reaches its folder from the preset folder
// down (wayTo): a folder that another user swapped for a link is refused
// with the reason, never written through.
//
// Several programs may share one preset folder (two editors, or two plug-in
// instances): the metadata file is written under the folder's lock (see
// PresetFolderLock), and what another program wrote to it since this one
// last read it is taken in first, key by key, this library's own unsaved
// edits winning. The file keeps the renames and deletes of both, so that an
// edit either made before it saw one follows the preset (see MetaMove). UI
// thread only; all file work is synchronous.
class PresetLibrary {
public:
    struct Config {
        std::string folder;  // empty: the plug-in's preset folder
        std::string presetExt = ".preset";
        std::string bankExt;  // empty: presetExt + "bank"
        std::string factoryBank = "Factory";
        std::string userBank = "User";
        std::string metaFile = ".library";
        int32_t maxDepth = 6;
        std::vector<MetaField> fields;
        std::string favoriteKey = "favorite";
        std::vector<std::string> tags;
    };

    struct BankFormat {
        std::string name;
        std::vector<std::string> extensions;  // without the dot
        std::function<int32_t(PresetLibrary&, const std::string& path, std::vector<std::string>& out,
                              std::string& err)>
            importer;
        std::function<bool(PresetLibrary&, int32_t bank, const std::string& path, std::string& err)> exporter;
    };

    std::function<const BankLayout*(const BankRec&)> layoutFor;
    std::function<std::string(int32_t program)> factoryBankOf;
    std::function<bool(int32_t program, std::vector<uint8_t>& out)> factoryChunk;
    std::function<bool(int32_t param)> keepParam;
    std::function<void(int32_t program, std::vector<std::string>& tags, std::map<std::string, std::string>& fields)>
        factoryMeta;
    std::vector<BankFormat> formats;
    std::function<void()> onChanged;
    // A preset file or a bank folder that a rename or a move into a bank
    // moved, told before onChanged, so that whoever holds the old path can
    // follow it.
    std::function<void(const std::string& from, const std::string& to)> onMoved;
    // Called, in place of onChanged, after the library took in what another
    // program changed in the preset folder or the metadata file.
    std::function<void()> onDiskChanged;
    Config config;
    PresetIndex index;
    PluginInstance* instance = nullptr;

    PresetLibrary();
    ~PresetLibrary();
    PresetLibrary(const PresetLibrary&) = delete;
    PresetLibrary& operator=(const PresetLibrary&) = delete;

    // Sets the configuration after checking it: a field key (or the
    // favourite key) that the metadata file could not carry back is refused
    // and the configuration is left as it was.
    bool configure(Config next, std::string& err);
    static bool isWritableKey(std::string_view key);

    // Paths and records.
    std::string presetDir() const;
    std::string relKey(const std::string& path) const;
    int32_t slotOf(int32_t bank, const std::string& stem, std::string& name) const;
    std::string bankFileExt() const;

    // Scan.
    void rescan();
    // `noted`, when given, is set where the folder holds the note of a
    // rename a kill may have cut short (zr/file/move_note.h).
    void subdirs(const std::string& dir, std::vector<std::string>& out, bool* noted = nullptr) const;
    static std::string leafOf(const std::string& path);
    void scanFolder(const std::string& dir, const std::string& path, int32_t depth);
    void addFiles(int32_t bank, const std::string& dir);

    // Metadata file.
    std::string readMetaFile() const;
    // Takes in what another program wrote, then writes the whole index;
    // false with the reason (the system's, "No space left on device") when
    // the file could not be saved. The edits stay in memory and go into the
    // next write.
    bool writeMeta(std::string* reason = nullptr);
    // A write that another program's lock refused is owed: tried again
    // here (from the editor's idle time) without waiting for the lock,
    // first soon after the refusal, then less often, at most a second
    // apart. Answers whether it was written now.
    bool retryMetaWrite();
    // At the end of the library's user (an editor closing, the program
    // quitting): an owed write is made, waiting for the lock as an edit
    // does. What could still not be saved is said on standard error and
    // answered ("not saved: ..."); empty when nothing was owed or it is
    // saved now.
    std::string settleOwedWrite();
    bool metaWriteOwed() const { return metaWriteOwed_; }
    // Why the latest write of the metadata file failed; empty once saved.
    const std::string& metaWriteFailure() const { return metaWriteFailure_; }
    // The metadata file when it was there but not read whole, at the first
    // scan or when another program left it so: "<path>: <reason>" (also in
    // the log); else empty.
    const std::string& metaProblem() const { return metaProblem_; }
    // Where the latest write set such a file aside (".library.bak", or the
    // earlier copy that holds the same bytes); empty until one was.
    const std::string& metaAsidePath() const;
    // Whether the latest scan found a file system in the preset folder that
    // keeps no birth times (ext4 of 128-byte inodes, FUSE): there a file
    // deleted and made again under the same inode number cannot be told
    // from the old one, so an edit that another program made of a deleted
    // preset may land on a new file of its name.
    bool remadeFilesLookAlike() const { return remadeFilesLookAlike_; }
    // What the scans since the last call found of renames a kill cut short
    // (put right, or left where another user's program made them), in
    // words, each once.
    std::vector<std::string> takeCutMoves();
    bool isFavorite(int n) const;
    // The file preset at a path (-1 for none) and its "order" field (`none`
    // when it has no number there), looked up in a table built once per scan.
    int fileIndexOf(std::string_view path) const;
    // The file preset at a path, else one beside it whose file name is the
    // same name (typed in another normal form or case): the preset that a
    // file of that name would stand for. `except` is passed over; -1 for
    // none.
    int sameNamedFile(std::string_view path, int except = -1) const;
    // The file preset that a save to `path` replaces: the one at these very
    // bytes, else of those beside it whose names are the same in another
    // case or form the one `preferred` (the preset loaded), or the only
    // one. -1 for none, and also where several are and none of them is
    // preferred: `twins` (when given) receives them then, by their paths.
    int replacedBy(std::string_view path, int preferred, std::vector<int>* twins = nullptr) const;
    // The presets' file names in double quotes, as the files spell them,
    // parted by commas.
    std::string quotedNames(const std::vector<int>& presets) const;
    // A preset file's name without its folders and its ending.
    std::string fileStem(std::string_view path) const;
    int orderOf(std::string_view path, int none) const;

    // Another program's changes: takes in the metadata file and rescans
    // when a bank folder or the metadata file changed since this library
    // last looked, and calls onDiskChanged when the index came out
    // different. Answers whether it did.
    bool takeInDiskChanges();
    // Takes in changes as the watcher reports them (null: no longer).
    void watch(zr::FileSystemWatcher* watcher);

    // Single presets.
    // `replacing`: the file a save over was asked to replace (the user was
    // told its name), where the name typed is that of several, or of a file
    // the index has not listed yet.
    int saveInstance(int bank, int slot, const std::string& name, bool overwrite, std::string& err,
                     std::string_view replacing = {});
    int finishWrite(const std::string& path, const PresetMeta* meta);
    // A preset file that was deleted outside the library (the strip's
    // DELETE): its metadata goes with it, as with remove(). Nothing
    // happens while a file is at the path.
    void forgetDeleted(const std::string& path);
    // Renames (and deletes) a preset where it is now: what another program
    // wrote since is taken in first, so one that it renamed is followed, and
    // one that it deleted is refused with the reason.
    bool rename(int n, const std::string& name, std::string& err, int* newIndex);
    // How remove lets the files go: for good, or to the desktop's trash
    // with their metadata kept for when they come back (see TrashedPreset).
    // TrashElseForGood deletes for good the files that no trash can take
    // (lacksTrash).
    enum class RemoveWay { ForGood, Trash, TrashElseForGood };
    // Deletes the files of the presets; answers how many went. `refused`
    // (when given) receives why the others did not ("Bass1 is no longer
    // there"), empty when none was refused for a reason. `trashed` (when
    // given) receives the stamps of those that went to the trash.
    int remove(const std::vector<int>& presets, std::string* refused = nullptr, RemoveWay way = RemoveWay::ForGood,
               std::vector<std::string>* trashed = nullptr);
    // Whether the preset's file is one that no trash can take where it
    // lies (a read-only folder, a file system without a trash for this
    // user), so that only a delete for good could let it go. False for a
    // factory program, and where its folder's way is refused (which refuses
    // any delete, with the reason).
    bool lacksTrash(int preset) const;
    // Puts presets that remove moved to the trash (by its stamps) back
    // where they were, never over a file there now, with their metadata.
    // Only an item of the trash this program picks for the folder, whose
    // own info says it came from the place of its key in the preset folder,
    // is taken: whoever writes the folder can write the metadata.
    // Answers how many came back (their paths in `restored`); `refused`
    // receives why the others did not.
    int restoreTrashed(const std::vector<std::string>& stamps, std::string* refused = nullptr,
                       std::vector<std::string>* restored = nullptr);
    // The presets in the trash whose metadata the library keeps.
    std::vector<TrashedPreset> trashedPresets() const;

    // Banks.
    int newBank(int parent, const std::string& name, std::string& err);
    int duplicateBank(int bank, std::string& err);
    bool renameBank(int bank, const std::string& name, std::string& err);
    bool deleteBank(int bank, std::string& err);
    // Deletes the bank folder; `why` receives the reason its folder's way
    // was refused, when it was.
    bool removeTree(const std::string& dir, std::string* why = nullptr) const;
    // Whether the bank's folder is itself a link (anyone's) in a folder
    // reached from the preset folder down. Such a bank is deleted and
    // renamed as the link, in the folder that holds it, so nothing behind
    // it is touched: a bank another user planted can be cleared, though
    // nothing else is done in it.
    bool isLinkBank(int bank) const;
    // Deletes the link at `path` itself, only while it is one; `why`
    // receives the reason it was not.
    bool removeLink(const std::string& path, std::string* why = nullptr) const;

    // Placing presets in banks. Each places the presets and fills the bank
    // where they are now: what another program wrote since is taken in
    // first, so presets and banks it renamed or moved are followed, and of
    // presets it deleted `err` says "<name> is no longer there".
    std::vector<int> insertAt(const std::vector<int>& presets, int bank, int slot, bool move, std::string& err);
    std::vector<int> insertFree(const std::vector<int>& presets, int bank, int slot, bool move, std::string& err);
    std::vector<int> copyPlaced(const std::vector<int>& presets, const std::vector<int>* slots, int bank, int slot,
                                bool move, bool replace, std::string& err);
    void copyAllInto(int from, int to, std::string& err, bool replace);
    // Moves a file between folders inside the preset folder, never over
    // another; `why` receives the reason a folder's way was refused.
    bool moveFile(const std::string& from, const std::string& to, std::string* why = nullptr) const;
    void changed();
    bool defaultFactoryChunk(int program, std::vector<uint8_t>& out) const;

    // Bank files.
    bool exportBank(int bank, const std::string& path, std::string& err) const;
    int importAny(const std::string& path, std::string& err);
    int importBankFile(const std::string& path, std::string& err);
    const BankFormat* formatFor(const std::string& path) const;

    // Every write inside the preset folder goes through these. wayTo: the
    // folder `dir` reached from the preset folder down, as zr::FolderInside
    // does (missing folders made when `makeMissing`).
    zr::FolderInside wayTo(const std::string& dir, bool makeMissing = false) const;
    // Runs `write` on the path by which the file `path` is reached through
    // its folder's way; a refused way is the result instead.
    zr::ReplaceFileResult writeInside(const std::string& path,
                                      const std::function<zr::ReplaceFileResult(const std::string& at)>& write) const;
    zr::ReplaceFileResult saveInside(const std::string& path, std::string_view bytes,
                                     zr::SaveMode mode = zr::SaveMode::Replace) const;
    bool deleteInside(const std::string& path, std::string* why = nullptr) const;
    // Moves the file to the trash through its folder's way; `where`
    // receives its place there, `why` the way's refusal or the trash's.
    bool trashInside(const std::string& path, zr::TrashedItem& where, std::string* why = nullptr) const;

private:
    // False when the folder (by its device and inode, so links lead to the
    // same place) was met before during this scan; records it otherwise.
    bool firstVisit(const std::string& dir);

    std::set<std::pair<uint64_t, uint64_t>> scannedFolders;

    // Full paths of the folder's preset files and, when `subs` is given, of
    // its bank folders, each sorted by bytes.
    struct ListedFile {
        std::string path;
        uint64_t number = 0;  // the listing's inode number
        FileId id;
    };
    void listFolder(const std::string& dir, std::vector<std::string>* subs, std::vector<ListedFile>& files,
                    bool* noted = nullptr) const;
    // Puts right the renames a kill cut short whose records name `dir` (or
    // says what another user's notes there tell), before the scan lists it
    // again; what was found is said once. True where the folder changed.
    bool settleCutMoves(const std::string& dir);
    // Gives each listed file its FileId.
    void identifyFiles(const std::string& dir, std::vector<ListedFile>& files);
    void addPaths(int32_t bank, std::vector<ListedFile>& files);
    bool checkTargetBank(int bank, std::string& err) const;
    // Whether the preset's own bank refuses to let its file move out (the
    // reason in `err`); never for a factory program, which is copied.
    bool moveRefused(const PresetRec& p, std::string& err) const;
    bool readChunk(int n, std::vector<uint8_t>& out) const;
    int bankIndexOfDir(const std::string& dir) const;
    int userBankIndex() const;
    std::string metaPath() const;
    bool setAsideUnreadableMeta() const;

    // The trashed presets' section of the metadata, made when missing.
    PresetMeta& trashedSection();
    // Keeps the metadata of a preset whose file went to the trash, under
    // the stamp of its delete (added to `stamps` when given).
    void keepTrashed(const PresetRec& p, const FileId& file, const zr::TrashedItem& where,
                     std::vector<std::string>* stamps);
    // Gives the metadata kept of trashed presets to the files that came
    // back under their names as the same files; answers whether any did.
    bool claimTrashed();
    // Forgets the trashed presets that the trash no longer holds, and all
    // but the newest kKeptTrashed; answers whether it forgot any.
    bool settleTrashed();
    // The trash a delete of the preset file at `path` picks, opened.
    zr::TrashFolder trashOf(const std::string& path) const;
    // Whether that trash still holds the entry's file under its name;
    // `trashes` keeps the trashes opened so far, by folder.
    bool stillTrashed(const TrashedPreset& entry, std::map<std::string, zr::TrashFolder>& trashes) const;
    // Puts the entry's file back where the trash's info says it was, when
    // that is the place of its key; the path in `path`. Empty when done,
    // else why not, to follow the preset's name.
    std::string putBack(const TrashedPreset& entry, std::string& path) const;

    // Logs and keeps the first scan's finding about the metadata file.
    void noteMetaProblem(int unreadLines);

    // Set when the metadata file was there but could not be read whole: it
    // is moved aside before the next write instead of being replaced.
    bool remadeFilesLookAlike_ = false;
    std::vector<std::string> cutMoves_;
    std::set<std::string> cutMovesTold_;
    // The folders this user's records of renames name, as the scan began.
    std::vector<std::pair<uint64_t, uint64_t>> recordedRenames_;
    mutable bool metaUnreadable_ = false;
    mutable bool metaForeign_ = false;  // read, but not this program's text
    mutable std::string metaReadFailure_;  // why the first scan did not read it
    mutable std::string metaAside_;        // where it was set aside
    std::string metaProblem_;
    std::string metaWriteFailure_;

    // A file or folder as the system last showed it, to tell whether
    // anything changed it since.
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;  // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const std::string& path);
    // Whether this user's records of renames name the folder of that stamp.
    bool renamesRecordedIn(const FileStamp& folder) const;
    // The metadata file's bytes and stamp, read whole (again while it
    // changes under the read); false when it is missing or unreadable.
    // `why` receives the reason a file that is there was not read.
    bool readMetaSnapshot(std::string& text, FileStamp& stamp, std::string* why = nullptr) const;
    // Whether the metadata file is larger than any this program reads.
    bool metaTooLarge() const;
    // Merges in what the metadata file holds when it changed since it was
    // last read or written here; answers whether anything was taken in.
    bool takeInMetaFile();
    // The presets' own tags, for a merge of the metadata file.
    MetaMergeHints mergeHints() const;
    void noteForeignMeta(const char* reason);
    bool folderChangedSince() const;
    void removeLeftoverSaves();
    // Where a new preset file goes: its bank's folder and file stem, and,
    // where a taken name moves on to the next, the " (n)" after the stem.
    struct NewPlace {
        std::string dir;
        std::string stem;
        bool numbered = false;
        int number = 1;
    };
    std::string pathOf(const NewPlace& place) const;
    // The metadata that waits under a name with no file (a deleted file's,
    // a killed rename's) is dropped before a new file takes the name.
    void dropWaitingMeta(const std::string& path);
    // dropWaitingMeta without the take-in.
    void forgetName(const std::string& path);
    // A save over the file of preset `n` itself: the presets stay as they
    // are (no scan), and the metadata file is written as after any change.
    int finishReplace(int n, const std::string& dir, const FileStamp& folderBefore);
    // A new preset file saved into a bank: added to the index without a
    // scan, in its place in the bank.
    int finishNew(int bank, const std::string& path, const FileId& written, const FileStamp& folderBefore);
    // Takes a folder's new stamp as the index's when `before` still was:
    // the folder changed by this program's edit alone.
    void keepFolderStamp(const std::string& dir, const FileStamp& before);
    // Drops presets (numbers in `index.presets`) whose files went; the
    // others keep their order and are numbered anew.
    void dropPresets(const std::vector<int>& gone);
    // Records, once the files moved or went, that the metadata of key (or
    // folder key, ending with "/") `from` moved to `to`, or went with a
    // deleted preset or bank: the next write keeps it in the file for the
    // programs whose edits were made before they saw it.
    // `was` is the file that was at `from` where it is not the one now at
    // `to` (a file written anew, or one the file system copied as it moved
    // it); none, or the same, for the same file. The move names
    // too the files that saves of this program's replaced at `from`.
    void noteMove(const std::string& from, const std::string& to, FileId was = {});
    // `file`: the preset file that went, where it is known.
    void noteGone(const std::string& key, FileId file = {});
    // Once a file of this program's took the free name `path` (a save, a
    // rename or a move onto it), where this list knew a file under it that
    // went without a record (another tool deleted it): the new file is noted
    // as having taken the name, so that no edit meant for an earlier one
    // reaches it. `now` is the file that took the name; `moving`, the files
    // of presets the same placement moves (whose records may still have the
    // name).
    void noteNameTaken(const std::string& path, const FileId& now, const std::vector<FileId>& moving = {});
    // Whether the file under the key (`found`, as a save or a move of this
    // program's is about to take it) is another than the one this list
    // knew there (`listed`): another tool replaced it, recording nothing,
    // and an edit meant for the one listed, or for those it replaced, is
    // of a file gone.
    bool noteReplacedOutside(const std::string& key, const FileId& listed, const FileId& found);
    // A save of this program's replaced `file` under the key.
    void noteSavedOver(const std::string& key, const FileId& file);
    // The preset files of the index before a rescan that the new listing
    // does not have under their keys, when no move told of it; and those
    // it has there as other files (noteReplacedOutside).
    void noteVanished(const std::vector<PresetRec>& before);
    // A preset whose file went without a record, as this list leaves it.
    void noteFoundGone(const PresetRec& p);
    // What this index holds under keys its own move took elsewhere.
    void followOwnMove(const MetaMove& move);
    // The name a preset file shows in its bank (without a slot's part).
    std::string shownName(int bank, const std::string& fileName) const;
    // This index's presets and banks, where the moves that another program
    // wrote since the base take them, under their new names: a preset it
    // deleted keeps no key.
    void followTheirMoves(const MetaDocument& base, const MetaDocument& theirs);
    // A preset whose file another program moved to `p.path`: its name
    // there, and its bank when that is another one (true then; the banks'
    // lists are sorted again by the caller).
    bool followIntoBank(PresetRec& p);
    // Takes in what another program wrote, then answers the presets still
    // there, where it renamed or moved them; `gone` receives "<name> is no
    // longer there" of those it deleted.
    std::vector<int> presetsStillThere(const std::vector<int>& presets, std::string& gone);
    // "<name> is no longer there" for a preset whose file is not where the
    // index has it (another program deleted it); else empty.
    std::string goneReason(const PresetRec& p) const;
    // goneReason of a preset file; empty for a factory program.
    std::string goneOf(const PresetRec& p) const;
    // Runs `attempt` (0 done, 1 the name is taken, 2 failed) at the place,
    // and, for a numbered place whose name another program took since it
    // was planned, at the next free numbers; the metadata waiting under the
    // planned name follows. True once an attempt was done.
    bool putAtFreePlace(NewPlace& place, const std::function<int(const std::string& path)>& attempt);
    // Writes a new preset file's bytes at a free place; false with the
    // reason in `why`.
    bool writeAtFreePlace(NewPlace& place, std::string_view bytes, std::string& why);
    // One preset file that a placement or an import writes or moves.
    struct PlacePlan {
        int preset = -1;          // the placed preset; -1 for an import
        NewPlace place;
        std::string destination;  // as planned
        std::string replaced;     // a preset file that goes first
        bool move = false;
        PresetMeta meta;
        std::vector<uint8_t> bytes;  // an import's
        std::string shown;           // an import's entry, as its message names it
    };
    // Puts the metadata of every plan under its new name (`pending`) and
    // writes the file, before any preset file is; true when nothing had to
    // be written or it was saved.
    bool holdMetaAtNewNames(const std::vector<PlacePlan>& plans, std::string& why);
    // What the system said of a failed save ("No space left on device").
    static std::string reasonOf(const zr::ReplaceFileResult& result);

    // writeMeta, waiting for the folder's lock at most `wait`.
    bool writeMetaWaiting(std::chrono::milliseconds wait, std::string* reason);
    // A fresh name beside the file `target` for its next text.
    static std::string stagePath(const std::string& target);
    bool metaWriteOwed_ = false;
    std::chrono::steady_clock::time_point nextMetaRetry_{};
    std::chrono::milliseconds metaRetryDelay_{};
    // The name of the folder's lock file, beside the metadata file.
    std::string lockFileName() const;
    // What the metadata file held when this library last read or wrote it,
    // as this index writes it.
    std::string metaBaseText_;
    mutable FileStamp metaStamp_;
    // The file's stamp when it last held metaBaseText_ byte for byte (as
    // read or written here); none while it holds something else.
    FileStamp metaBaseStamp_;
    // Whether the file holds just what a write would put there now, so the
    // write (and its syncs) can be left out.
    bool metaFileHolds(const std::string& text) const;
    // Every folder the latest scan listed, with its stamp then.
    std::vector<std::pair<std::string, FileStamp>> folderStamps_;
    // Those of them whose stamps were taken well after the folder last
    // changed: any later change shows in their times (a change within the
    // same tick of a coarse file clock might not).
    std::set<std::string> settledFolders_;
    // Takes the folder's stamp anew after a change of this program's.
    void restamp(const std::string& dir, FileStamp& stamp);
    // What the scan before knew, while a scan runs: the files of a folder
    // it found settled and that has not changed since are the same files.
    struct LastScan {
        // By path; the paths are those of the records the scan replaces.
        std::unordered_map<std::string_view, FileId> files;
        std::unordered_map<std::string, FileStamp> stamps;
        std::set<std::string> settled;
        std::set<std::string, std::less<>> unchanged;  // as this scan found them
    };
    LastScan lastScan_;
    // Whether nothing changed the folder since the scan before.
    bool unchangedSinceLastScan(const std::string& dir) const;
    // Keys whose files saves of this program's replaced, with those files
    // (oldest first): another program's list may still know the preset by
    // any of them, so the next move of it names them all.
    std::map<std::string, std::vector<FileId>> savedOver_;
    // Keys whose files went without a record (another tool deleted them, as
    // a scan or a delete found), with those files, until a file of this
    // program's takes the name.
    std::map<std::string, std::vector<FileId>> vanished_;
    struct Watch;
    std::unique_ptr<Watch> watch_;
    // Found by a path's view, without a copy of it.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    mutable std::unordered_map<std::string, int, PathHash, std::equal_to<>> byPath_;
    mutable const PresetRec* byPathFor_ = nullptr;
    mutable size_t byPathCount_ = 0;
};

} // namespace zra
