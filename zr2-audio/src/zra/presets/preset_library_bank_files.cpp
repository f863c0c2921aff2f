#include "zra/presets/bank_file.h"
#include "zra/presets/file_safe_name.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/same_name.h"

#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zr/file/regular_file_read.h"

#include <algorithm>

namespace zra {

namespace {

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() > ending.size() && foldedAscii(text.substr(text.size() - ending.size())) == foldedAscii(ending);
}

// The metadata text of one preset as a bank file carries it: the library's
// tag table and every tag and field, under the key "p".
std::string entryMetaText(const PresetIndex& library, const PresetMeta& meta) {
    PresetIndex scratch;
    scratch.tags = library.tags;
    PresetRec rec;
    rec.key = "p";
    rec.meta = meta;
    scratch.presets.push_back(std::move(rec));
    return scratch.saveMeta();
}

// The tags and fields of a bank file entry's metadata, with the tags
// entered into the library's table by name. The entry's text names its
// tags, so its scratch index needs none of the library's: the work follows
// the entry's size, not the library's table.
PresetMeta entryMeta(PresetIndex& library, const std::string& text) {
    PresetIndex scratch;
    PresetRec rec;
    rec.key = "p";
    scratch.presets.push_back(std::move(rec));
    scratch.loadMeta(text);
    PresetMeta meta;
    meta.fields = std::move(scratch.presets[0].meta.fields);
    std::vector<bool> seen;
    for (uint16_t tag : scratch.presets[0].meta.tags) {
        const int id = library.tagId(scratch.tags[tag], true);
        if (id < 0) continue;
        if (size_t(id) >= seen.size()) seen.resize(size_t(id) + 1);
        if (seen[size_t(id)]) continue;
        seen[size_t(id)] = true;
        meta.tags.push_back(uint16_t(id));
    }
    return meta;
}

// Loads bank file entries into an instance of the plug-in's own, made on
// first use, as a preset file would be loaded: what it refuses would be a
// preset that nothing can load.
class PresetProbe {
public:
    explicit PresetProbe(const PluginInstance* like) : like_(like) {}

    bool loads(const std::vector<uint8_t>& bytes) {
        if (like_ == nullptr || like_->entry == nullptr) return true;
        if (!probe_) {
            probe_ = std::make_unique<PluginInstance>();
            if (!probe_->init(*like_->entry)) {
                probe_.reset();
                return true;
            }
        }
        return loadState(*probe_, bytes.data(), (unsigned long)bytes.size());
    }

private:
    const PluginInstance* like_;
    std::unique_ptr<PluginInstance> probe_;
};

} // namespace

bool PresetLibrary::exportBank(int bank, const std::string& path, std::string& err) const {
    const BankRec& b = index.banks[bank];
    std::vector<uint8_t> out;
    appendBankHeader(out, {b.layout ? b.layout->id : std::string(), b.name, uint32_t(b.presets.size())});
    for (int n : b.presets) {
        BankFileEntry entry;
        if (!readChunk(n, entry.chunk)) {
            err = "could not read " + index.title(n);
            return false;
        }
        entry.slot = index.presets[n].slot;
        entry.name = index.presets[n].name;
        entry.meta = entryMetaText(index, index.presets[n].meta);
        appendBankEntry(out, entry);
    }
    const zr::ReplaceFileResult saved =
        saveUserFile(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
    if (!saved) {
        err = "could not write " + path + ": " + reasonOf(saved);
        return false;
    }
    return true;
}

const PresetLibrary::BankFormat* PresetLibrary::formatFor(const std::string& path) const {
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : foldedAscii(path.substr(dot + 1));
    for (const BankFormat& format : formats)
        for (const std::string& candidate : format.extensions)
            if (foldedAscii(candidate) == ext) return &format;
    return nullptr;
}

int PresetLibrary::importAny(const std::string& path, std::string& err) {
    if (endsWithIgnoringCase(path, bankFileExt())) return importBankFile(path, err);
    const BankFormat* format = formatFor(path);
    if (format == nullptr || !format->importer) {
        err = "no format reads this file";
        return -1;
    }
    std::vector<std::string> made;
    const int32_t result = format->importer(*this, path, made, err);
    changed();
    if (result != 1 || made.empty() || index.banks.empty()) return -1;
    return bankIndexOfDir(made.front());
}

int PresetLibrary::importBankFile(const std::string& path, std::string& err) {
    std::vector<uint8_t> data;
    // Read whole, so held to what a state may be: a bank's file is no
    // larger than one preset's may be.
    std::string why;
    if (!zr::readRegularFile(path, kMaxStateBytes, data, &why)) {
        err = why.empty() || why == "empty" ? "not a bank file" : why;
        return -1;
    }
    // The whole header is read before any bank is made, so a file cut short
    // there leaves no empty bank behind.
    BankFileReader reader(data);
    BankFileHeader header;
    if (!reader.readHeader(header)) {
        err = "not a bank file";
        return -1;
    }
    const int made = newBank(-1, std::string(zr::FilePath(path).getBaseName()), err);
    if (made < 0) return -1;
    const std::string dir = index.banks[made].dir;
    const BankLayout* layout = index.banks[made].layout;
    const bool slotted = layout != nullptr && layout->slots > 0;
    auto& vfs = zr::VirtualFileSystem::instance();

    // Every entry is read, checked and given its name first, so that the
    // metadata of all of them is on disk before their files are.
    bool damaged = false;
    std::vector<std::string> skipped;
    std::vector<PlacePlan> plans;
    FolderNames taken(dir);
    PresetProbe probe(instance);
    for (uint32_t i = 0; i < header.count; ++i) {
        BankFileEntry entry;
        if (!reader.readEntry(entry)) {
            damaged = true;
            break;
        }
        std::string stem;
        if (slotted && entry.slot >= 0 && entry.slot < layout->slots)
            stem = layout->fileStem(entry.slot, fileSafeName(entry.name));
        else
            stem = fileSafeName(entry.name);
        // A name with nothing usable in it would leave the bare ending as a
        // hidden file name; such an entry is numbered like a nameless one.
        if (stem.empty()) stem = "Preset " + std::to_string(i + 1);
        // One entry that cannot become a preset is left out; the rest still come in.
        const std::string shown = "\"" + (entry.name.empty() ? stem : entry.name) + "\"";
        if (entry.chunk.empty()) {
            skipped.push_back(shown + " (no preset data)");
            continue;
        }
        if (!probe.loads(entry.chunk)) {
            skipped.push_back(shown + " (not a preset this version can load)");
            continue;
        }
        PlacePlan plan;
        plan.place = {dir, stem, true};
        // Two entries of one name in other capitals get two names too.
        while (taken.holds(pathOf(plan.place)) || vfs.fileExists(pathOf(plan.place))) ++plan.place.number;
        plan.destination = pathOf(plan.place);
        taken.add(plan.destination);
        plan.meta = entryMeta(index, entry.meta);
        plan.bytes = std::move(entry.chunk);
        plan.shown = shown;
        plans.push_back(std::move(plan));
    }
    std::string metaFailure;
    if (!holdMetaAtNewNames(plans, metaFailure)) err = "the metadata could not be saved: " + metaFailure;
    for (PlacePlan& plan : plans) {
        std::string why;
        const std::string_view bytes(reinterpret_cast<const char*>(plan.bytes.data()), plan.bytes.size());
        if (!writeAtFreePlace(plan.place, bytes, why))
            skipped.push_back(plan.shown + " (could not write " + pathOf(plan.place) + ": " + why + ")");
    }
    changed();
    if (damaged && err.empty()) err = "the bank file is damaged; what could be read was imported";
    if (!skipped.empty()) {
        if (!err.empty()) err += "; ";
        err += "skipped " + std::to_string(skipped.size()) + (skipped.size() == 1 ? " entry: " : " entries: ");
        for (size_t k = 0; k < skipped.size(); ++k) err += (k > 0 ? ", " : "") + skipped[k];
    }
    return bankIndexOfDir(dir);
}

} // namespace zra
