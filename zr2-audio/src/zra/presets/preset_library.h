#pragma once

#include "zra/presets/preset_index.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zra {

class PluginInstance;

// The instrument's presets: the factory programs as a read-only bank, preset
// files in bank folders below the preset folder, their metadata in one text
// file there, and bank files for export and import.
//
// Edits report failure by their result and a short message in `err` (passed
// empty, left alone on success). Every edit that wrote to the preset folder
// ends with changed(). Every file the library writes goes through
// saveBlobFile (temporary file, then rename), so a failed write leaves the
// old file whole. UI thread only; all file work is synchronous.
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
    Config config;
    PresetIndex index;
    PluginInstance* instance = nullptr;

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
    void subdirs(const std::string& dir, std::vector<std::string>& out) const;
    static std::string leafOf(const std::string& path);
    void scanFolder(const std::string& dir, const std::string& path, int32_t depth);
    void addFiles(int32_t bank, const std::string& dir);

    // Metadata file.
    std::string readMetaFile() const;
    bool writeMeta() const;
    // The metadata file as the first scan found it, when it was there but
    // not read whole: "<path>: <reason>" (also in the log); else empty.
    const std::string& metaProblem() const { return metaProblem_; }
    bool isFavorite(int n) const;

    // Single presets.
    int saveInstance(int bank, int slot, const std::string& name, bool overwrite, std::string& err);
    int finishWrite(const std::string& path, const PresetMeta* meta);
    bool rename(int n, const std::string& name, std::string& err, int* newIndex);
    int remove(const std::vector<int>& presets);

    // Banks.
    int newBank(int parent, const std::string& name, std::string& err);
    int duplicateBank(int bank, std::string& err);
    bool renameBank(int bank, const std::string& name, std::string& err);
    bool deleteBank(int bank, std::string& err);
    static bool removeTree(const std::string& dir);

    // Placing presets in banks.
    std::vector<int> insertAt(const std::vector<int>& presets, int bank, int slot, bool move, std::string& err);
    std::vector<int> insertFree(const std::vector<int>& presets, int bank, int slot, bool move, std::string& err);
    std::vector<int> copyPlaced(const std::vector<int>& presets, const std::vector<int>* slots, int bank, int slot,
                                bool move, bool replace, std::string& err);
    void copyAllInto(int from, int to, std::string& err, bool replace);
    static bool moveFile(const std::string& from, const std::string& to);
    void changed();
    bool defaultFactoryChunk(int program, std::vector<uint8_t>& out) const;

    // Bank files.
    bool exportBank(int bank, const std::string& path, std::string& err) const;
    int importAny(const std::string& path, std::string& err);
    int importBankFile(const std::string& path, std::string& err);
    const BankFormat* formatFor(const std::string& path) const;

private:
    // False when the folder (by its device and inode, so links lead to the
    // same place) was met before during this scan; records it otherwise.
    bool firstVisit(const std::string& dir);

    std::set<std::pair<uint64_t, uint64_t>> scannedFolders;

    // Full paths of the folder's preset files and, when `subs` is given, of
    // its bank folders, each sorted by bytes.
    void listFolder(const std::string& dir, std::vector<std::string>* subs, std::vector<std::string>& files) const;
    void addPaths(int32_t bank, std::vector<std::string>& paths);
    bool checkTargetBank(int bank, std::string& err) const;
    bool readChunk(int n, std::vector<uint8_t>& out) const;
    int fileIndexOf(const std::string& path) const;
    int bankIndexOfDir(const std::string& dir) const;
    int userBankIndex() const;
    std::string metaPath() const;
    bool setAsideUnreadableMeta() const;

    // Logs and keeps the first scan's finding about the metadata file.
    void noteMetaProblem(int unreadLines);

    // Set when the metadata file was there but could not be read whole: it
    // is moved aside before the next write instead of being replaced.
    mutable bool metaUnreadable_ = false;
    std::string metaProblem_;
};

} // namespace zra
