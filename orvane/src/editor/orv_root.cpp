/*
 * Ties the editor's root widget to the preset strip, the preset library, the manager panel, the
 * save dialog and the note keyboard. The strip's presets object and the library each keep their
 * own view of the preset files, and callbacks set here keep the two in step. configureLibrary()
 * and buildBrowser() must run before buildManager(), which reads the library's configuration and
 * the popup region. pollPanels() keeps the open panels fitted to the window, and detachInstance()
 * cuts the links to the plug-in instance before that goes away.
 */
#include "editor/orv_root.h"

#include "zr/controls/zr_button.h"
#include "zr/file/file_system_watcher.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_event.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_field.h"
#include "zra/widgets/cpu_meter.h"
#include "zra/presets/preset_manager.h"
#include "zra/presets/preset_save_dialog.h"
#include "zra/widgets/glyph_cap.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/strip_menu_style.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane {
namespace {

constexpr const char* kPresetExtension = ".orvanepreset";
// These must match the positions of the two parameters in the instrument's list. isSetupParam()
// feeds two filters of the strip and one of the library, so a wrong index would affect all three.
constexpr unsigned kPowerParam = 41, kOversampleParam = 42;
constexpr int kNoOrder = 0x40000000;

const char* const kLibraryTags[] = {"Bass", "Brass", "Keys", "Lead", "Organ", "Pad", "Strings", "Winds", "FX"};

// The preset name in the strip, in the instrument's font.
const zra::PresetFieldLook kOrvName{};

// Power and oversampling belong to the setup, not to the sound.
bool isSetupParam(unsigned index) {
    return index == kPowerParam || index == kOversampleParam;
}

// Turns design units into whole pixels, rounding to nearest: 12 units at scale 1.5 give 18.
int designPx(double units, double scale) {
    return int(std::lround(units * scale));
}

zra::GlyphCap* makeGlyphCap(int kind, const char* iconClass) {
    auto* cap = new zra::GlyphCap;
    cap->setKind(kind);
    // In place of the constructor's class: two icon classes on one icon
    // leave the picture to whichever rule comes last.
    cap->icon().setIconClass(zr::makeZRID(iconClass));
    // Not focusable, so a click on the strip does not take key input from the widget that has it.
    cap->setIsFocusable(false);
    cap->addCSSClass(zr::makeZRID("strip-icon"));
    return cap;
}

zr::ZRButton* makeTextButton(const char* text) {
    auto* button = new zr::ZRButton;
    button->setText(qk::ImmutableString(text));
    button->setIsFocusable(false);
    button->addCSSClass(zr::makeZRID("strip-text"));
    return button;
}

} // namespace

// Places the manager with its bottom edge stripHeight above the root's bottom and a margin on both
// sides. At scale 1, a 1200 by 800 root, a strip of 40 and a fraction of 0.6 leave 760 free and
// give {12, 304, 1176, 456}. A fraction of 0.3 would give 228 and is raised to 360.
qk::RectT<int> managerRect(double scale, qk::Vec2T<int> rootSize, int stripHeight, double heightFraction) {
    const double s = scale > 0 ? scale : 1.0;
    const int margin = designPx(12, s);
    const int free = std::max(rootSize.y - stripHeight, 0);
    int h = int(std::lround(heightFraction * free));
    const int least = designPx(360, s);
    // The minimum yields when less than that is free: with 300 free pixels h is raised to 360 here
    // and cut back to 300 by the next line.
    if (h < std::min(free, least)) h = least;
    h = std::min(h, free);
    return {margin, free - h, std::max(rootSize.x - 2 * margin, 0), h};
}

OrvRoot::~OrvRoot() {
    // No note may hang once the editor is gone.
    keyboard.releaseAll();
}

bool OrvRoot::onEvent(const zr::WidgetEvent& event) {
    // The strip's controls get the event first. A press on the bare root then takes focus back,
    // and whatever is left goes to the note keyboard.
    if (presets.handleClick(event)) return true;
    if (event.type == zr::EventType::MouseDown && event.target == this && isFocusable())
        zr::ZRWidget::setFocusedWidget(this, 2);
    return keyboard.handleKey(event);
}

void OrvRoot::onProcess(const zr::ProcessProps&) {
    // Focus is taken once, on the first call. Without the flag each later call would pull it away
    // from the search field or a dialog.
    if (focusTaken) return;
    focusTaken = true;
    zr::ZRWidget::setFocusedWidget(this, 0);
}

void OrvRoot::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    list->beginPath();
    list->rect(0, 0, float(getRect().w), float(getRect().h));
    list->fillPath(qk::Color(0xFF000000u), 4);
}

// The order matters: held notes are released while the keyboard still has its instance, and load
// measuring is switched off before the meter lets go of the pointer. The root's own pointer is
// cleared last.
void OrvRoot::detachInstance() {
    keyboard.releaseAll();
    keyboard.setInstance(nullptr);
    if (cpuMeter != nullptr) {
        if (cpuMeter->instance != nullptr) cpuMeter->instance->measureLoad = 0;
        cpuMeter->instance = nullptr;
    }
    presets.instance = nullptr;
    // A metadata write another program's lock refused is made now or said,
    // while the library still knows its folder.
    library.settleOwedWrite();
    library.instance = nullptr;
    instance = nullptr;
}

// Builds the strip's preset controls from left to right and connects them to presets. Extension,
// filters and instance are set before the first scan, which depends on them. The strip and popup
// region are remembered for currentManagerRect() and buildManager().
void OrvRoot::buildBrowser(kvui::StatusStrip* row, zr::ZRWidget* popups) {
    zra::GlyphCap* browse = makeGlyphCap(zra::GlyphCap::kLibrary, "zra-library");
    browse->setTooltipText(qk::ImmutableString("Browse the presets: banks, search, tags and favourites"));
    row->addLeft(browse, 40, 6);
    zra::GlyphCap* previous = makeGlyphCap(zra::GlyphCap::kPrevious, "zra-chevron-left");
    row->addLeft(previous, 40, 0);
    auto* field = new zra::PresetField;
    field->setIsFocusable(false);
    field->addCSSClass(zr::makeZRID("strip-well"));
    row->addLeft(field, 440, 0);
    zra::GlyphCap* next = makeGlyphCap(zra::GlyphCap::kNext, "zra-chevron-right");
    row->addLeft(next, 40, 0);
    zr::ZRButton* save = makeTextButton("SAVE");
    row->addLeft(save, 72, 0);
    zr::ZRButton* remove = makeTextButton("DELETE");
    remove->setTooltipText(qk::ImmutableString("Delete the loaded user preset"));
    row->addLeft(remove, 90, 0);

    presets.extension = kPresetExtension;
    presets.menuName = "orvane-preset-menu";
    presets.firstItemId = 44560;
    presets.menuStyle = &kvui::kStripMenu;
    presets.folderDepth = 6;
    presets.keepFilter = isSetupParam;
    presets.editIgnoreFilter = isSetupParam;
    presets.menuArea = popups;
    popupRegion = popups;
    presets.instance = instance;
    presets.field = field;
    presets.previous = previous;
    presets.next = next;
    presets.save = save;
    presets.remove = remove;
    // The field keeps a plain pointer to the presets member, so it must not be used after the root
    // is gone.
    field->selector = &presets;
    field->look = &kOrvName;
    presets.scanUserPresets();
    presets.followInstancePreset();
    presets.browse = browse;
    strip = row;
}

void OrvRoot::configureLibrary() {
    zra::PresetLibrary::Config config;
    // The strip is given the same extension, so both look for the same files.
    config.presetExt = kPresetExtension;
    config.bankExt = ".orvanebank";
    config.fields = {{"author", "Author", zra::MetaKind::Text, true},
                     {"comment", "Comment", zra::MetaKind::LongText, true},
                     {"rating", "Rating", zra::MetaKind::Rating, false}};
    config.tags.assign(std::begin(kLibraryTags), std::end(kLibraryTags));
    std::string err;
    library.configure(std::move(config), err);
    library.layoutFor = [](const zra::BankRec&) -> const zra::BankLayout* { return nullptr; };
    // The sign is checked before the cast, so a negative index is never compared as a huge
    // unsigned one.
    library.keepParam = [](int32_t param) { return param >= 0 && isSetupParam(unsigned(param)); };
}

// Connects library and strip, runs the first scans, then creates the manager panel hidden. The
// callbacks are in place before the first rescan, so nothing the library reports during it is
// lost.
void OrvRoot::buildManager(kvui::StatusStrip* row) {
    (void)row;
    library.onChanged = [this] { presets.rescan(); };
    // Before the change callback rescans: the old path still names the
    // loaded preset then.
    library.onMoved = [this](const std::string& from, const std::string& to) { presets.followRename(from, to); };
    // The strip deletes the file itself; its metadata goes with it.
    presets.onDeleted = [this](const std::string& path) { library.forgetDeleted(path); };
    presets.order = [this](std::string_view path) { return library.orderOf(path, kNoOrder); };
    library.instance = instance;
    library.rescan();
    // Comes after the library's scan because presets.order asks the library for each position.
    presets.rescan();
    // Another editor sharing the preset folder: its presets and metadata
    // show here once it writes them.
    library.onDiskChanged = [this] {
        presets.rescan();
        if (manager != nullptr) manager->reloadFromDisk();
    };
    // Watching starts before the manager is created, which is why the callback above tests for
    // null.
    library.watch(&zr::FileSystemWatcher::instance());

    manager = new zra::PresetManager;
    manager->onLoad = [this](int n) {
        const auto& list = library.index.presets;
        // The number is a position in the library's index, which a rescan may have shortened since
        // the list was drawn.
        if (n < 0 || size_t(n) >= list.size()) return;
        const zra::PresetRec& p = list[size_t(n)];
        // A record with a path is a file; one without is a factory program, accepted only if the
        // strip has that many.
        if (!p.path.empty()) presets.loadPath(p.path);
        else if (p.program >= 0 && p.program < presets.factoryCount()) presets.apply(p.program);
    };
    manager->loadedPreset = [this] { return loadedPresetIndex(); };
    // Gives key input back to the root, so the computer keyboard plays notes again.
    manager->onClosed = [this] { zr::ZRWidget::setFocusedWidget(this, 2); };
    manager->library = &library;
    manager->protectedBank = library.config.userBank;
    manager->reload();
    manager->menuStyle = &kvui::kStripMenu;
    manager->menuHost = popupRegion;
    manager->setGravity(zr::Gravity::None);
    addChildRelative(manager, zr::WidgetZRel::Before, nullptr);
    manager->setVisibility(zr::Visibility::Invisible);

    presets.browseAction = [this](const zr::WidgetEvent&) { toggleManager(); };
    presets.saveAction = [this](const zr::WidgetEvent&) { openSaveDialog(); };
}

// Finds the loaded preset's position in the library's index, or -1. A factory number of 0 or more
// is matched by program, otherwise the path decides. The empty-path test is needed because factory
// records have empty paths too, and the first of them would match when nothing is loaded.
int OrvRoot::loadedPresetIndex() const {
    qk::ImmutableString path;
    const int factory = presets.loadedEntry(path);
    const auto& list = library.index.presets;
    for (size_t i = 0; i < list.size(); ++i) {
        if (factory >= 0 ? list[i].program == factory : (!path.empty() && list[i].path == path.view()))
            return int(i);
    }
    return -1;
}

// Uses manager without a check, so callers must make sure it exists. Before the strip is built its
// height counts as 0.
qk::RectT<int> OrvRoot::currentManagerRect() const {
    const int stripH = strip != nullptr ? strip->getRect().h : 0;
    return managerRect(manager->scaleOfUI(), {getRect().w, getRect().h}, stripH, manager->heightFraction);
}

void OrvRoot::toggleManager() {
    if (manager == nullptr) return;
    if (!manager->isShown()) {
        const qk::RectT<int> r = currentManagerRect();
        if (r != manager->getRect()) manager->setRect(r);
        // Undoes what an earlier close may have left, so the panel takes input again when shown.
        manager->closing = false;
        manager->setIgnoreInput(false);
        manager->setVisibility(zr::Visibility::Visible);
        manager->animate(true);
        // Files may have changed while the panel was hidden. The index is refreshed first, then
        // the list is rebuilt from it, and only then can the loaded preset be found and revealed.
        library.rescan();
        manager->reload();
        manager->revealLoaded();
        manager->focusSearch();
        return;
    }
    manager->close();
}

// The dialog is created on first use and kept, so its callbacks are connected once.
void OrvRoot::openSaveDialog() {
    if (saveDialog == nullptr) {
        saveDialog = new zra::PresetSaveDialog;
        saveDialog->library = &library;
        saveDialog->onSaved = [this](int preset) {
            const auto& list = library.index.presets;
            // Loads the file just saved, so the strip shows it as the current preset. An index out
            // of range or a record without a path is ignored.
            if (preset >= 0 && size_t(preset) < list.size() && !list[size_t(preset)].path.empty())
                presets.loadPath(list[size_t(preset)].path);
            if (manager != nullptr && manager->isShown()) manager->reload();
        };
        saveDialog->onClosed = [this] { refocusAfterDialog(); };
        saveDialog->loadedPreset = [this] { return loadedPresetIndex(); };
        addChildRelative(saveDialog, zr::WidgetZRel::Before, nullptr);
    }
    // A second click on SAVE must not open the dialog again over what is being typed.
    if (saveDialog->isVisibleCombined()) return;
    saveDialog->open({0, 0, getRect().w, getRect().h});
}

// With the manager still open behind the dialog, typing goes on in its search field; otherwise the
// root gets the keys.
void OrvRoot::refocusAfterDialog() {
    if (manager != nullptr && manager->isShown()) manager->focusSearch();
    else zr::ZRWidget::setFocusedWidget(this, 2);
}

void OrvRoot::pollPanels() {
    // A metadata write another program's lock refused is not dropped.
    library.retryMetaWrite();
    if (manager != nullptr) {
        const qk::RectT<int> r = currentManagerRect();
        // Follows changes of window size, scale or the panel's height fraction; the comparison
        // avoids setting the same rectangle on each poll.
        if (r != manager->getRect()) manager->setRect(r);
        manager->poll();
    }
    // A hidden dialog is skipped because open() gives it the current size anyway.
    if (saveDialog != nullptr && saveDialog->isVisibleCombined()) {
        const qk::RectT<int> whole{0, 0, getRect().w, getRect().h};
        if (whole != saveDialog->getRect()) saveDialog->setRect(whole);
    }
}

} // namespace orvane
