// The analyzer view's looks (built-in and user files) and its settings as
// ANLV data.
#include "zraudio/widgets/zr_analyzer_view.h"

#include "zraudio/file/user_data_files.h"
#include "zraudio/widgets/analyzer_looks.h"
#include "zraudio/widgets/anlv_data.h"
#include "zraudio/widgets/zr_look_picker.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_recorder_panel.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zr {

namespace {

namespace a = analyzer;

// The record ids of the view's own state.
constexpr uint16_t kModeId = 1, kScopeLookId = 2, kFolderId = 3, kSpectrumLookId = 4;
// Marks a record id that belongs to no control; decodeRecord then compares the id with the view's
// own ids above.
constexpr uint16_t kNoSetting = 0xFFFF;

// Freezes are momentary states, so carries leaves them out and they are neither written nor
// restored.
bool isFreeze(int k) { return k == a::SpecFreeze || k == a::GramFreeze || k == a::ScopeFreeze; }

// The settings an encode or decode of mode m carries.
bool carries(int k, ZRAnalyzerView::Mode m) {
    // encode and decodeRecord both ask this, so a look file can't change settings that saving a
    // look would not write. A single mode passes only its own controls that are flagged as part of
    // a look, while kAllModes also passes the rest. Look pickers are left out because the chosen
    // look travels by name in a record of its own.
    const a::Control& c = a::control(k);
    if (isFreeze(k) || c.kind == a::ControlKind::Look) return false;
    return m == ZRAnalyzerView::kAllModes || (c.mode == m && c.look);
}

// Setting by record id, built on first use.
uint16_t settingOfId(uint16_t id) {
    // Ids of 128 and above get no entry, so a control with such an id would be written by encode
    // but skipped by decodeRecord. If two controls shared an id, the one with the higher index
    // would win.
    static const std::array<uint16_t, 128> table = [] {
        std::array<uint16_t, 128> t;
        t.fill(kNoSetting);
        for (int k = 0; k < a::kControlCount; ++k)
            if (a::control(k).recordId < t.size()) t[a::control(k).recordId] = uint16_t(k);
        return t;
    }();
    return id < table.size() ? table[id] : kNoSetting;
}

// Cuts the name to kMaxLookName bytes, which leaves room for the terminator: a name of 60 bytes
// keeps 47 and the zero goes to out[47], the last element.
void copyName(char (&out)[anlv::kMaxLookName + 1], std::string_view name) {
    const size_t n = std::min(name.size(), anlv::kMaxLookName);
    std::memcpy(out, name.data(), n);
    out[n] = 0;
}

} // namespace

// Built-in looks come first in each list, so this count is also the index of the first user look.
int ZRAnalyzerView::builtInLookCount(Mode m) {
    return m == kSpectrum ? a::kSpectrumLookCount : m == kOscilloscope ? a::kScopeLookCount : 0;
}

// Null for a mode without looks. Methods that index lookSets directly test this first, because
// only these two modes are known to have an entry.
const ZRAnalyzerView::LookSet* ZRAnalyzerView::lookSet(Mode m) const {
    return m == kSpectrum || m == kOscilloscope ? &lookSets[m] : nullptr;
}

// The function returns a reference, so the empty result needs an object that outlives the call.
const std::string& ZRAnalyzerView::lookFolder(Mode m) const {
    static const std::string none;
    const LookSet* set = lookSet(m);
    return set != nullptr ? set->folder : none;
}

int ZRAnalyzerView::currentLook(Mode m) const {
    const LookSet* set = lookSet(m);
    return set != nullptr ? set->current : 0;
}

int ZRAnalyzerView::lookCount(Mode m) const {
    const LookSet* set = lookSet(m);
    return set != nullptr ? int(set->looks.size()) : 0;
}

const char* ZRAnalyzerView::lookName(Mode m, int i) const {
    const LookSet* set = lookSet(m);
    return set != nullptr && i >= 0 && i < int(set->looks.size()) ? set->looks[i].name : "";
}

bool ZRAnalyzerView::isUserLook(Mode m, int i) const { return i >= builtInLookCount(m) && i < lookCount(m); }

// Rebuilds the list as built-ins followed by the files in the folder, then restores the selection.
// Only the list and the chip change; no look is applied.
void ZRAnalyzerView::refreshLooks(Mode m) {
    if (lookSet(m) == nullptr) return;
    LookSet& set = lookSets[m];
    const int n = builtInLookCount(m);
    // A user look is remembered by path, since its index shifts when files come or go. The copy
    // must be taken before the list is cleared.
    const std::string kept = isUserLook(m, set.current) ? set.looks[set.current].path : std::string();
    set.looks.clear();
    for (int i = 0; i < n; ++i) {
        set.looks.emplace_back();
        copyName(set.looks.back().name, m == kSpectrum ? a::kSpectrumLooks[i].name : a::kBuiltInLooks[i].name);
    }
    // A built-in keeps its index. A user look starts from 0 and gets its new index when its path
    // turns up again: with 3 built-ins, a look at index 4 moves to 5 if one more file is now
    // listed ahead of it, and the selection falls to 0 if its file is gone.
    int e = set.current < n ? set.current : 0;
    if (!set.folder.empty()) {
        std::vector<qk::ImmutableString> paths;
        listPatchFiles(set.folder, anlv::kLookSuffix, paths);
        for (const qk::ImmutableString& path : paths) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is
            // taken as the name.
            std::string_view name = path.view().substr(path.view().rfind('/') + 1);
            if (name.size() >= anlv::kLookSuffix.size()) name.remove_suffix(anlv::kLookSuffix.size());
            set.looks.emplace_back();
            copyName(set.looks.back().name, name);
            set.looks.back().path = std::string(path.view());
            if (!kept.empty() && set.looks.back().path == kept) e = int(set.looks.size()) - 1;
        }
    }
    // Filled in the same order as looks, so a chip value is an index into both.
    set.names.clear();
    for (const Look& look : set.looks)
        set.names.push_back(look.name);
    quietly([&] { set.picker->chip->setChoices(set.names.data(), int(set.names.size())); });
    selectLookChip(m, e);
}

// Moves the selection without applying the look's values; applyLook does that.
void ZRAnalyzerView::selectLookChip(Mode m, int i) {
    if (lookSet(m) == nullptr) return;
    LookSet& set = lookSets[m];
    const int count = int(set.looks.size());
    // Fewer than two looks always select 0. This also keeps an empty list away from the clamp,
    // whose upper bound would be -1, below its lower bound.
    set.current = count < 2 ? 0 : std::clamp(i, 0, count - 1);
    quietly([&] { set.picker->chip->setValueDouble(set.current); });
    set.picker->syncButtons();
}

// Stores the gradient as a setting and hands it to the phosphor as well, so that both hold the
// same trace. Trace 0 is ScopeTrace, any other number ScopeTrace2.
void ZRAnalyzerView::putTrace(int trace, const qk::Gradient& g) {
    putGradient(trace == 0 ? a::ScopeTrace : a::ScopeTrace2, g);
    widgets.scope->phosphor.setTraceGradient(trace, g);
}

// Only stores the look's values; applyLook follows with applyAll. An index outside the built-in
// range changes nothing.
void ZRAnalyzerView::applyBuiltInLook(Mode m, int i) {
    if (i < 0 || i >= builtInLookCount(m)) return;
    if (m == kSpectrum) {
        const a::SpectrumLook& l = a::kSpectrumLooks[i];
        // A look without ramp stops only clears the flag and leaves the stored gradient alone, as
        // encode consults the flag before it writes the gradient.
        rampCustom = l.ramp.count > 0;
        if (rampCustom) putGradient(a::SpecRamp, a::lookGradient(l.ramp, false));
        const std::pair<Setting, double> values[] = {{a::SpecFill, l.fill},       {a::SpecLine, l.line},
                                                     {a::SpecWidth, l.width},     {a::SpecRampBy, l.rampBy},
                                                     {a::SpecDepth, l.depth},     {a::SpecStretch, l.stretch},
                                                     {a::SpecEven, l.even}};
        for (const auto& [k, v] : values)
            putValue(k, v);
        putColour(a::SpecColor, anlv::fromArgb(l.colour));
        putColour(a::SpecPeak, anlv::fromArgb(l.peak));
    } else {
        const a::OscilloscopeLook& l = a::kBuiltInLooks[i];
        putTrace(0, a::lookGradient(l.trace, true));
        putTrace(1, a::lookGradient(l.trace2, true));
        // Auto gain is turned on by every built-in look, and persistence is converted from seconds
        // to the control's own scale.
        const std::pair<Setting, double> values[] = {
            {a::ScopeBeam, l.beam},   {a::ScopeGain, l.gain},         {a::ScopeAutoGain, 1},
            {a::ScopeTrail, l.trail}, {a::ScopeGamma, l.gamma},       {a::ScopeBloom, l.bloom},
            {a::ScopeGlow, l.glow},   {a::ScopeRadius, l.radius},     {a::ScopeLift, l.lift},
            {a::ScopeVignette, l.vignette}, {a::ScopeScan, l.scan},   {a::ScopeGrain, l.grain},
            {a::ScopeGlass, l.glass}, {a::ScopeBend, l.bend},         {a::ScopeDust, l.dust},
            {a::ScopeBlend, l.blend}, {a::ScopePersist, a::persistControlValue(l.persistSeconds)}};
        for (const auto& [k, v] : values)
            putValue(k, v);
        // The face is forced opaque whatever alpha the table holds, so 0x00102030 becomes
        // 0xFF102030. The grid keeps its alpha.
        putColour(a::ScopeFace, anlv::fromArgb(l.face | 0xFF000000u));
        putColour(a::ScopeGrid, anlv::fromArgb(l.grid));
    }
}

void ZRAnalyzerView::applyLook(Mode m, int i) {
    if (lookSet(m) == nullptr || i < 0 || i >= lookCount(m)) return;
    if (i < builtInLookCount(m)) {
        applyBuiltInLook(m, i);
    } else {
        std::vector<unsigned char> data;
        // The chip may already show the look that was asked for, so a failed load puts it back to
        // the current one. No setting has changed by then, because decode refuses bad data before
        // it reads a record.
        if (!loadBlobFile(lookSets[m].looks[i].path, data) || !decode(data.data(), data.size(), m)) {
            selectLookChip(m, lookSets[m].current);
            return;
        }
    }
    // The values must be stored before this, and the selection moves only once they are. The
    // change count is raised only for a look that was really applied.
    applyAll(m);
    selectLookChip(m, i);
    ++changes;
}

void ZRAnalyzerView::setLookFolder(const qk::ImmutableString& root) {
    lookRoot = root;
    // An empty root gives empty folders, which leaves just the built-in looks and makes saveLook
    // refuse. A root of "/data" gives "/data/scope" and "/data/spectrum".
    lookSets[kOscilloscope].folder = root.empty() ? std::string() : std::string(root.view()) + "/scope";
    lookSets[kSpectrum].folder = root.empty() ? std::string() : std::string(root.view()) + "/spectrum";
    refreshLooks(kSpectrum);
    refreshLooks(kOscilloscope);
}

// Returns the index of the selected look after saving, or -1 when the mode has no looks, no folder
// is set, the cleaned name is empty or the file can't be written.
int ZRAnalyzerView::saveLook(Mode m, std::string_view typed) {
    if (lookSet(m) == nullptr || lookSets[m].folder.empty()) return -1;
    std::string name = anlv::cleanLookName(typed);
    if (name.empty()) return -1;
    // The match is exact, including case. User looks are not compared, so typing the name of one
    // leads to the same file path again.
    for (int i = 0; i < builtInLookCount(m); ++i)
        if (name == lookSets[m].looks[i].name) {
            name += " 2";
            name.resize(std::min(name.size(), anlv::kMaxLookName));
            break;
        }
    const std::string path = anlv::lookFilePath(lookSets[m].folder, name);
    std::vector<uint8_t> data;
    encode(data, m);
    if (!saveBlobFile(path, data.data(), data.size())) return -1;
    flushUserData();
    // Drops the old selection before the rebuild; the loop below then finds the new file by its
    // path, as its position in the listing isn't known beforehand.
    lookSets[m].current = 0;
    refreshLooks(m);
    for (int i = builtInLookCount(m); i < lookCount(m); ++i)
        if (lookSets[m].looks[i].path == path) selectLookChip(m, i);
    ++changes;
    return lookSets[m].current;
}

bool ZRAnalyzerView::deleteLook(Mode m, int i) {
    // Built-ins and indices out of range are refused before a path is used.
    if (!isUserLook(m, i) || !deletePatchFile(lookSets[m].looks[i].path)) return false;
    flushUserData();
    // The selection returns to the first look, while the values in use stay as they are because
    // nothing is applied here.
    lookSets[m].current = 0;
    refreshLooks(m);
    ++changes;
    return true;
}

// Writes a look when given one mode, or the whole saved state for kAllModes. Either way out is
// cleared first.
void ZRAnalyzerView::encode(std::vector<uint8_t>& out, Mode m) const {
    anlv::beginData(out);
    for (Setting k = 0; k < a::kControlCount; ++k) {
        if (!carries(k, m)) continue;
        const a::Control& c = a::control(k);
        switch (c.kind) {
        case a::ControlKind::Colour: anlv::putColour(out, c.recordId, controlColour(k)); break;
        case a::ControlKind::Gradient: {
            // A gradient is written only when it is custom, which the ramp tracks in a flag of the
            // view and the traces in the phosphor.
            const bool custom = k == a::SpecRamp ? rampCustom
                                                 : widgets.scope->phosphor.customGradient[k == a::ScopeTrace ? 0 : 1];
            // A look stores a plain ramp as an empty gradient, so that loading it clears a custom
            // ramp left by the look before. Saved settings leave the record out.
            if (custom)
                anlv::putGradient(out, c.recordId, gradientOf(k));
            else if (m != kAllModes)
                anlv::putGradient(out, c.recordId, qk::Gradient());
            break;
        }
        default: anlv::putValue(out, c.recordId, controlValue(k)); break;
        }
    }
    if (m != kAllModes) return;
    const uint8_t mode = uint8_t(current);
    anlv::putBytes(out, kModeId, std::string_view(reinterpret_cast<const char*>(&mode), 1));
    // Looks are stored by name, since the index of a user look depends on which files the folder
    // holds at the time.
    anlv::putBytes(out, kSpectrumLookId, lookName(kSpectrum, currentLook(kSpectrum)));
    anlv::putBytes(out, kScopeLookId, lookName(kOscilloscope, currentLook(kOscilloscope)));
    const ZRRecorderPanel* panel = widgets.recorder;
    // The folder is stored only when it differs from the default, so settings without this record
    // follow whatever default is in force when they are loaded.
    if (panel != nullptr && !panel->folderPath().empty() && panel->folderPath() != defaultRecordingFolder)
        anlv::putBytes(out, kFolderId, panel->folderPath().view());
}

// Handles one record, and silently skips ids it doesn't know or that mode m doesn't carry. The
// view's own ids are read only for kAllModes and are parked in the pending fields for
// loadSettings.
void ZRAnalyzerView::decodeRecord(const anlv::Record& r, Mode m) {
    const uint16_t k = settingOfId(r.id);
    if (k == kNoSetting || !carries(k, m)) {
        if (m != kAllModes) return;
        const std::string_view bytes(reinterpret_cast<const char*>(r.data), r.size);
        // A mode byte out of range is ignored, which leaves the mode that loadSettings put in
        // beforehand.
        if (r.id == kModeId && r.size == 1 && r.data[0] <= kOscilloscope) pendingMode = Mode(r.data[0]);
        if (r.id == kSpectrumLookId) pendingLook[kSpectrum] = bytes;
        if (r.id == kScopeLookId) pendingLook[kOscilloscope] = bytes;
        if (r.id == kFolderId) pendingFolder = bytes;
        return;
    }
    const a::Control& c = a::control(k);
    double value;
    qk::Color colour;
    qk::Gradient g;
    if (c.kind == a::ControlKind::Gradient) {
        if (!anlv::readGradient(r, g)) return;
        // An empty gradient means no custom ramp here, but for a trace it is ignored and the
        // present gradient stays.
        if (k == a::SpecRamp) {
            rampCustom = g.count() > 0;
            if (rampCustom) putGradient(k, g);
        } else if (g.count() > 0) {
            putTrace(k == a::ScopeTrace ? 0 : 1, g);
        }
    } else if (c.kind == a::ControlKind::Colour) {
        if (anlv::readColour(r, colour)) putColour(k, colour);
    } else if (anlv::readValue(r, value)) {
        // Toggles are reduced to 0 or 1, so a stored 3.0 becomes 1. Other values are passed on as
        // read.
        putValue(k, c.kind == a::ControlKind::ToolbarToggle ? double(value != 0) : value);
    }
}

// True means that the header was valid, not that each record was used. Only stored values change,
// so callers follow with applyAll.
bool ZRAnalyzerView::decode(const uint8_t* data, size_t size, Mode m) {
    if (!anlv::hasValidHeader(data, size)) return false;
    quietly([&] {
        for (const anlv::Record& r : anlv::readRecords(data, size))
            decodeRecord(r, m);
    });
    return true;
}

bool ZRAnalyzerView::loadSettings(const uint8_t* data, size_t size) {
    // The pending fields are reset first, so a record that is absent from this data can't be
    // answered by one from an earlier load.
    pendingMode = current;
    for (std::string& name : pendingLook)
        name.clear();
    pendingFolder.reset();
    if (!decode(data, size, kAllModes)) return false;
    applyAll(kAllModes);
    // Only the chip is moved to the named look. The values come from the settings themselves and
    // may differ from the look's own. The search doesn't stop at a match, so of equal names the
    // last wins, and a name not found selects 0.
    for (Mode m : {kSpectrum, kOscilloscope}) {
        int found = 0;
        for (int i = 0; i < lookCount(m); ++i)
            if (pendingLook[m] == lookName(m, i)) found = i;
        selectLookChip(m, found);
    }
    if (widgets.recorder != nullptr)
        widgets.recorder->setFolder(pendingFolder ? std::string_view(*pendingFolder) : defaultRecordingFolder.view());
    setMode(pendingMode);
    return true;
}

} // namespace zr
