/*
 * Fills and updates the list of installed fonts and passes what it finds to FontManager. A fetch
 * goes through beginFetch, enumerate and fetchDone, with enumerate run either in place or on the
 * thread pool. A system change enumerates again, but mergeSystemChange then applies just the
 * differences. After either, families are measured on the pool and applyQuasiMonoResults raises
 * the class of those named. Worker tasks get copies and return values, and the members are touched
 * in continuations wrapped by whileAlive.
 */
#include "zr/graphics/font/platform_font_list.h"

#include "zr/async/event_loop.h"
#include "zr/async/promise.h"
#include "zr/async/thread_pool.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace zr {

// The face sort, the family sort and the walk in mergeSystemChange all rely on this one order;
// changing it in one place alone would make the walk report false additions and removals.
bool fontNameLess(const qk::ImmutableString& a, const qk::ImmutableString& b) {
    return a.compare(b.view()) < 0;
}

// Called on the candidate, with the wanted values in the filter. Unlike the names, the monospace
// class has no wildcard: a filter left at its default matches proportional faces alone.
bool PlatformFontListData::FaceDescriptor::matchesFilter(const FaceDescriptor& filter) const {
    auto same = [](const qk::ImmutableString& wanted, const qk::ImmutableString& have) {
        return wanted.empty() || wanted.view() == have.view();
    };
    return same(filter.postScriptName, postScriptName) && same(filter.familyName, familyName) &&
           same(filter.styleName, styleName) && properties.isSpecializationOf(filter.properties) &&
           monospace == filter.monospace;
}

PlatformFontList::~PlatformFontList() {
    // A pending scan timer would call into a destroyed list.
    if (quasiMonoTimerId != 0) async::EventLoop::current().clearTimeout(quasiMonoTimerId);
    quasiMonoTimerId = 0;
    if (platformInitialized) {
        platformFinalize();
        platformInitialized = false;
    }
}

// Returns false while a fetch is running or once faces are loaded, since faces also yield the
// families. After a fetch that ended without faces another may start, so a list of families can be
// upgraded to faces. A synchronous fetch made during an asynchronous one returns without waiting
// for it.
bool PlatformFontList::beginFetch() {
    if (state == Fetching || state == FetchedWithFaces) return false;
    if (!platformInitialized) {
        platformInitialize();
        platformInitialized = true;
    }
    data.faces.clear();
    data.families.clear();
    state = Fetching;
    return true;
}

namespace {

// Uses no instance members, so it can run on a worker thread.
PlatformFontListData enumerate(bool faces, const PlatformFontList::Cancel& cancel) {
    PlatformFontListData result;
    if (faces)
        result.faces = PlatformFontList::platformFetchFaceDescriptors(cancel);
    else
        result.families = PlatformFontList::platformFetchFamilyDescriptors(cancel);
    PlatformFontList::sortAndExtractFamilies(result);
    return result;
}

} // namespace

void PlatformFontList::fetchFacesSync() {
    if (!beginFetch()) return;
    const Cancel never{false};
    fetchDone(enumerate(true, never));
}

void PlatformFontList::fetchFamiliesSync() {
    if (!beginFetch()) return;
    const Cancel never{false};
    fetchDone(enumerate(false, never));
}

void PlatformFontList::fetchFacesAsync() {
    fetchAsync(true);
}
void PlatformFontList::fetchFamiliesAsync() {
    fetchAsync(false);
}

void PlatformFontList::fetchAsync(bool faces) {
    if (!beginFetch()) return;
    // Shared ownership keeps the flag valid for as long as the task refers to it.
    auto cancel = std::make_shared<Cancel>(false);
    ZRSystem::getThreadPool()
        .submit([faces, cancel] { return enumerate(faces, *cancel); })
        .then(whileAlive<PlatformFontListData>(
            [this](PlatformFontListData result) { fetchDone(std::move(result)); }));
}

void PlatformFontList::sortAndExtractFamilies(PlatformFontListData& d) {
    // A families-only enumeration ends here, with its families in the order they were delivered.
    if (d.faces.empty()) return;
    std::sort(d.faces.begin(), d.faces.end(),
              [](const auto& a, const auto& b) { return fontNameLess(a.familyName, b.familyName); });
    // Sorting has put faces of one family side by side, so comparing with the previous face is
    // enough. The family takes the highest class value among its faces. The first face takes the
    // else branch, so back() has an element.
    for (size_t i = 0; i < d.faces.size(); ++i) {
        const auto& face = d.faces[i];
        if (i > 0 && face.familyName.view() == d.faces[i - 1].familyName.view())
            d.families.back().monospace = std::max(d.families.back().monospace, face.monospace);
        else
            d.families.push_back({face.familyName, face.monospace});
    }
}

void PlatformFontList::fetchDone(PlatformFontListData result) {
    // Listeners are told before the old data goes, and again once the data, FontManager and the
    // state agree.
    onListChanging.emit();
    data = std::move(result);
    FontManager& manager = FontManager::instance();
    for (const auto& face : data.faces)
        manager.addFaceInfo(face.familyName, face.properties, face.path.view(), face.faceIndex);
    for (const auto& family : data.families)
        manager.setFontFamilyMonospace(family.name, family.monospace);
    state = data.faces.empty() ? FetchedNoFaces : FetchedWithFaces;
    onListChanged.emit();
    if (!data.families.empty()) scheduleQuasiMonoScan();
}

// With listeners attached the measurement starts at once; otherwise it is put off, and
// ensureQuasiMonoScanned can bring it forward.
void PlatformFontList::scheduleQuasiMonoScan() {
    if (onListChanged.hasSlots()) {
        measureQuasiMonoAsync();
        return;
    }
    quasiMonoTimerId = async::EventLoop::current().setTimeout([this] { measureQuasiMonoAsync(); }, 5000);
}

void PlatformFontList::measureQuasiMonoAsync() {
    if (data.families.empty()) return;
    // The worker gets its own copy because the list may change on the UI thread in the meantime.
    Families copy = data.families;
    auto cancel = std::make_shared<Cancel>(false);
    ZRSystem::getThreadPool()
        .submit([copy = std::move(copy), cancel] { return platformMeasureQuasiMono(copy, *cancel); })
        .then(whileAlive<std::vector<qk::ImmutableString>>([this](std::vector<qk::ImmutableString> names) {
            quasiMonoTimerId = 0;
            quasiMonoScanned = true;
            applyQuasiMonoResults(names);
        }));
}

// Measures after a merge, when the added families are already in the list; the name test keeps
// them from being passed twice. The others go in as Monospace whatever their stored class, while
// the added ones keep their own.
void PlatformFontList::measureQuasiMonoAsync(const Families& added) {
    if (added.empty()) return;
    Families input;
    for (const auto& family : data.families) {
        const bool isAdded = std::any_of(added.begin(), added.end(),
                                         [&](const auto& a) { return a.name.view() == family.name.view(); });
        if (!isAdded) input.push_back({family.name, MonospaceClass::Monospace});
    }
    input.insert(input.end(), added.begin(), added.end());
    auto cancel = std::make_shared<Cancel>(false);
    ZRSystem::getThreadPool()
        .submit([input = std::move(input), cancel] { return platformMeasureQuasiMono(input, *cancel); })
        .then(whileAlive<std::vector<qk::ImmutableString>>(
            [this](std::vector<qk::ImmutableString> names) { applyQuasiMonoResults(names); }));
}

void PlatformFontList::ensureQuasiMonoScanned() {
    // A zero timer id means no delayed scan is waiting, so there is nothing to bring forward.
    if (quasiMonoScanned || quasiMonoTimerId == 0) return;
    async::EventLoop::current().clearTimeout(quasiMonoTimerId);
    quasiMonoTimerId = 0;
    measureQuasiMonoAsync();
}

// Matches by name, so a family removed during the measurement is simply not found. Proportional
// families alone are changed, and one pair of signals covers the whole batch.
void PlatformFontList::applyQuasiMonoResults(const std::vector<qk::ImmutableString>& names) {
    if (names.empty() || data.families.empty()) return;
    bool changed = false;
    for (auto& family : data.families) {
        if (family.monospace != MonospaceClass::Proportional) continue;
        const bool named = std::any_of(names.begin(), names.end(),
                                       [&](const auto& n) { return n.view() == family.name.view(); });
        if (!named) continue;
        family.monospace = MonospaceClass::QuasiMonospace;
        FontManager::instance().setFontFamilyMonospace(family.name, MonospaceClass::QuasiMonospace);
        changed = true;
    }
    if (!changed) return;
    onListChanging.emit();
    onListChanged.emit();
}

void PlatformFontList::onSystemFontsChanged() {
    if (data.families.empty()) return;
    // Enumerates at the level of detail the list already has.
    const bool withFaces = !data.faces.empty();
    auto cancel = std::make_shared<Cancel>(false);
    ZRSystem::getThreadPool()
        .submit([withFaces, cancel] { return enumerate(withFaces, *cancel); })
        .then(whileAlive<PlatformFontListData>(
            [this](PlatformFontListData fresh) { mergeSystemChange(std::move(fresh)); }));
}

void PlatformFontList::mergeSystemChange(PlatformFontListData fresh) {
    // An empty enumeration changes nothing and does not clear the list.
    if (fresh.families.empty()) return;
    std::vector<qk::ImmutableString> removed;
    Families added;
    size_t o = 0, n = 0;
    auto& old = data.families;
    // Walks both lists in step, which needs both sorted by fontNameLess. Old A, C, D against fresh
    // B, C removes A, adds B, keeps C and removes D. A family in both keeps its old entry,
    // including a class raised by measurement.
    while (o < old.size() || n < fresh.families.size()) {
        if (n == fresh.families.size() ||
            (o < old.size() && fontNameLess(old[o].name, fresh.families[n].name))) {
            removed.push_back(old[o++].name);
        } else if (o == old.size() || fontNameLess(fresh.families[n].name, old[o].name)) {
            added.push_back(fresh.families[n++]);
        } else {
            ++o;
            ++n;
        }
    }
    if (removed.empty() && added.empty()) return;
    onListChanging.emit();
    if (!removed.empty()) {
        // The views point into the removed vector and not into the list, whose elements are moved
        // and destroyed by the erasing below.
        std::unordered_set<std::string_view> gone;
        for (const auto& name : removed)
            gone.insert(name.view());
        std::erase_if(data.families, [&](const auto& f) { return gone.count(f.name.view()) != 0; });
        std::erase_if(data.faces, [&](const auto& f) { return gone.count(f.familyName.view()) != 0; });
    }
    FontManager& manager = FontManager::instance();
    for (const auto& family : added) {
        data.families.push_back(family);
        manager.setFontFamilyMonospace(family.name, family.monospace);
    }
    // A list that holds just families does not gain faces here.
    if (!data.faces.empty() && !fresh.faces.empty() && !added.empty()) {
        for (const auto& face : fresh.faces) {
            const bool isAdded = std::any_of(added.begin(), added.end(), [&](const auto& a) {
                return a.name.view() == face.familyName.view();
            });
            if (!isAdded) continue;
            manager.addFaceInfo(face.familyName, face.properties, face.path.view(), face.faceIndex);
            data.faces.push_back(face);
        }
    }
    // Added families were appended at the end, and the next merge needs the sorted order again.
    std::sort(data.families.begin(), data.families.end(),
              [](const auto& a, const auto& b) { return fontNameLess(a.name, b.name); });
    onListChanged.emit();
    if (!added.empty()) measureQuasiMonoAsync(added);
}

} // namespace zr
