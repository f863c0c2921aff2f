/*
 * Builds the preset manager's panel and keeps its bank tree, preset list and details in step with
 * the library. Every refresh goes through reload, which rebuilds the tree, finds the scope again
 * by its path and has refilter make the list's rows from the search, the tags, the favourites
 * switch and the scope. After an edit afterChange selects the presets it is given, and after a
 * rescan reloadFromDisk brings back the selection and any half-typed text. Bank and preset numbers
 * hold only until the next rescan, so whatever must outlast one is kept by path.
 */
#include "zra/presets/preset_manager.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/list/zr_subtree_layout.h"
#include "zr/widget/widget_event.h"
#include "zra/presets/preset_library.h"

#include <algorithm>

namespace zra {

namespace {

qk::ImmutableString str(const char* text) { return qk::ImmutableString(text); }

// Shared by both animations and by closeEnd, so the end of the close stays in step with what is
// seen.
constexpr double kSlideSeconds = 0.24;

} // namespace

const char* const kRemadeFilesLookAlike =
    "this folder's file system cannot tell a remade file from the old one: an edit another program makes "
    "on a deleted preset may land on a new preset of its name";

namespace {

// A column of the box: stretched both ways, never narrower than the
// minimum, starting at its preferred width (design units).
void addColumn(zr::ZRBoxLayout& columns, zr::ZRWidget& column, int preferredWidth) {
    zr::LayoutParams params;
    params.minWidth = 160;
    params.prefWidth = preferredWidth;
    column.setLayoutParams(params);
    column.setGravity(zr::Gravity(15));
    columns.addChildRelative(&column, zr::WidgetZRel::Before, nullptr);
}

} // namespace

zr::ZRButton* PresetManager::button(const char* text, const char* tooltip, const char* cssClass) {
    auto* b = new zr::ZRButton;
    b->setText(str(text));
    b->setIsFocusable(false);
    b->setCSSClassString(qk::ImmutableString(std::string("pm-btn ") + cssClass));
    b->setTooltipText(str(tooltip));
    addChildRelative(b, zr::WidgetZRel::Before, nullptr);
    return b;
}

PresetManager::PresetManager() {
    setIsFocusable(true);
    setCSSClassString(str("pm-root"));
    // The panel fades as one picture while animate changes its opacity, instead of each child
    // fading over the ones behind it.
    setGroupOpacity(true);
    searchField.setCSSClassString(str("pm-field pm-search"));
    searchField.setPlaceholderText(str("search names, banks, tags ..."));
    searchField.setClearButton(true);
    addChildRelative(&searchField, zr::WidgetZRel::Before, nullptr);
    closeButton = button("x", "Close the preset manager (Esc)", "");
    addTagButton = button("+", "Make a tag: type its name in the search field, then press +", "");
    favouritesFilter = button("\u2605", "Only the favourites (with the search and the tags)", "");
    favouritesFilter->setToggleMode(true);

    bankTree.setIsTree(true);
    bankTree.setMultiSelect(false);
    bankTree.setSource(&bankSource);
    bankTree.setCSSClassString(str("pm-banks"));
    // A tree marks no focused row of its own here: the keyboard's focus
    // shows on it as the ring around the preset list.
    bankTree.setNoDrawDefaultFocus(false);
    columns.setAxis(zr::LayoutAxis::X);
    columns.setMainAxisDistribution(zr::LayoutDistribution::Available);
    columns.setCrossAxisSize(zr::CrossAxisSize::Available);
    columns.setGapDragMode(zr::LayoutGapDrag::Adaptive);
    columns.setSpacing(8);
    addChildRelative(&columns, zr::WidgetZRel::Before, nullptr);
    addColumn(columns, bankTree, 300);
    bankSource.onRename = [this](int bank, const std::string& name) {
        // Only noted here, not carried out, and by path: a bank number could name another bank by
        // the time the rename is done.
        if (isBank(bank)) pendingBankRename = {library->index.banks[size_t(bank)].path, name};
    };
    presetList.setSelectMode(zr::ItemSelectMode::Multi);
    presetList.setSource(&listSource, zr::ItemIndex::kInvalidIndex);
    presetList.setCSSClassString(str("pm-list"));
    // A double click, or Enter on the focused row, loads.
    presetList.setItemClickCallback([this](zr::ZRListViewVirtual&, const zr::ItemIndex& index, bool twice) {
        if (twice) load(index);
    });
    addColumn(columns, presetList, 620);
    listSource.onRename = [this](int preset, const std::string& name) {
        if (library != nullptr && preset >= 0 && size_t(preset) < library->index.presets.size())
            pendingPresetRename = {library->index.presets[size_t(preset)].path, name};
    };

    detailsPane.setCSSClassString(str("pm-details"));
    addColumn(columns, detailsPane, 260);
    nameField.setCSSClassString(str("pm-field"));
    nameField.onCommit = [this] { renameSelected(); };
    detailsPane.addChildRelative(&nameField, zr::WidgetZRel::Before, nullptr);
    caption.setCSSClassString(str("pm-caption"));
    caption.setSqueezable(true);
    detailsPane.addChildRelative(&caption, zr::WidgetZRel::Before, nullptr);

    newBankButton = button("NEW BANK", "A new bank in the selected one (or at the top)", "pm-bankbtn");
    duplicateBankButton = button("DUPLICATE", "Copy the selected bank as a new user bank", "pm-bankbtn");
    renameBankButton = button("RENAME", "Rename the selected bank (F2, or right-click > Rename)", "pm-bankbtn");
    deleteBankButton = button("DELETE", "Delete the selected bank and everything in it", "pm-bankbtn");
    importButton = button("IMPORT", "Read a bank file into a new bank", "pm-bankbtn");
    exportButton = button("EXPORT", "Write the selected bank to a file", "pm-bankbtn");
    copyButton = button("COPY", "Copy the selected presets (Ctrl+C)", "pm-presetbtn");
    cutButton = button("CUT", "Cut the selected presets (Ctrl+X)", "pm-presetbtn");
    pasteButton =
        button("PASTE", "Paste into the selected bank, from the selected slot on (Ctrl+V)", "pm-presetbtn");
    deletePresetsButton = button("DELETE", "Delete the selected user presets", "pm-presetbtn");
    favButton = button("\u2605 FAV", "Mark the selected presets as favourites, or unmark them (factory programs too)",
                       "pm-presetbtn");
    previewButton = button("PREVIEW",
                           "On: a preset loads as it is selected - click it, or step with the arrow keys. "
                           "Off: Enter or a double click loads it",
                           "pm-preview");
    previewButton->setToggleMode(true);
    // Preview starts switched on.
    previewButton->setValue(1);

    statusLabel.setCSSClassString(str("pm-status"));
    statusLabel.setSqueezable(true);
    addChildRelative(&statusLabel, zr::WidgetZRel::Before, nullptr);

    inlineField.setCSSClassString(str("pm-field pm-inline"));
    inlineField.setVisibility(zr::Visibility::Invisible);
    addChildRelative(&inlineField, zr::WidgetZRel::Before, nullptr);
    inlineField.onCancel = [this] { endInlineEdits(); };
}

// The callbacks capture this panel and the views point at sources that are members of it. Both
// ties are cut first, so that nothing reaches a half-destroyed panel while the members go down.
PresetManager::~PresetManager() {
    releaseMenu();
    inlineField.onCommit = nullptr;
    inlineField.onCancel = nullptr;
    bankTree.setSource(nullptr);
    presetList.setSource(nullptr, zr::ItemIndex::kInvalidIndex);
}

// Also the null check for the library. Scopes that are no bank, such as the negative
// kScopeFavourites, give false, so a scope can be passed in as it is.
bool PresetManager::isBank(int n) const {
    return library != nullptr && n >= 0 && size_t(n) < library->index.banks.size();
}

// Looked up by the configured path on each call, since a rescan may renumber the banks. Gives -1
// without a library or when no bank has that path.
int PresetManager::userBank() const {
    if (library == nullptr) return -1;
    for (size_t n = 0; n < library->index.banks.size(); ++n)
        if (library->index.banks[n].path == library->config.userBank) return int(n);
    return -1;
}

// The time goes with the text so that reloadFromDisk can tell a message still worth keeping from
// an old one.
void PresetManager::status(const std::string& message) {
    statusLabel.setText(qk::ImmutableString(message));
    messageShownAt_ = zr::ZRSystem::getTime();
}

// The order matters: the open rows are read from the old tree, the chips are rebuilt before
// refilter reads them, and messages come after refilter, which overwrites the status line with its
// summary.
void PresetManager::reload(bool keepScroll) {
    if (library == nullptr) return;
    // The scope by name: the library may have rescanned and renumbered its
    // banks since the scope was set.
    const std::string path = scopePath;
    // Must come before setIndex and before bankPaths is refilled: it pairs the old tree's rows
    // with the old paths by number.
    rememberExpansion();
    // Raised while the code, not the user, changes the tree.
    syncingTree_ = true;
    bankSource.setIndex(&library->index);
    bankTree.validateList();
    bankPaths.clear();
    for (const BankRec& b : library->index.banks) bankPaths.push_back(b.path);
    restoreExpansion();
    syncingTree_ = false;
    scope = scopeOfPath(library->index, path);
    // Derived again from the scope found, so that the two agree even when the old path no longer
    // names a bank.
    scopePath = pathOfScope(library->index, scope);
    rebuildChips();
    refilter(keepScroll);
    updateDetails();
    // Told once in the panel's lifetime, not at each reload.
    if (library->remadeFilesLookAlike() && !toldRemadeFiles_) {
        toldRemadeFiles_ = true;
        status(kRemadeFilesLookAlike);
    }
    tellCutMoves();
}

// Several notices are joined into one line with "; ", because a second status call would replace
// the first. With none waiting, the status line is left as it is.
void PresetManager::tellCutMoves() {
    std::string said;
    for (const std::string& words : library->takeCutMoves()) said += (said.empty() ? "" : "; ") + words;
    if (!said.empty()) status(said);
}

// Notes what is being typed before a reload refills the fields. The field is kept as its position
// in fieldEdits, not as a pointer, so it can be looked up again in whatever fieldEdits holds
// afterwards.
PresetManager::Typing PresetManager::typingNow() {
    Typing typing;
    const zr::ZRWidget* focused = zr::ZRWidget::getFocusedWidget();
    for (size_t i = 0; i < fieldEdits.size(); ++i)
        if (auto* f = zr::typedCast<PmField>(fieldEdits[i]); f != nullptr && inside(focused, f)) {
            typing.field = int(i);
            typing.text = f->text();
            typing.caret = f->engine().caretGetGlobalOfs();
        }
    typing.naming = inside(focused, &nameField);
    if (typing.naming) typing.name = nameField.text();
    return typing;
}

// Counterpart of typingNow, to be called after the reload. A field that is out of range or
// disabled by then is left alone. The text goes in before the caret, whose offset counts within
// that text.
void PresetManager::resumeTyping(const Typing& typing) {
    if (typing.naming) nameField.setText(qk::ImmutableString(typing.name));
    if (typing.field < 0 || size_t(typing.field) >= fieldEdits.size()) return;
    auto* f = zr::typedCast<PmField>(fieldEdits[size_t(typing.field)]);
    if (f == nullptr || f->hasState(zr::WidgetState::Disabled)) return;
    f->setText(qk::ImmutableString(typing.text));
    zr::ZRWidget::setFocusedWidget(f, 2);
    f->engine().caretSetGlobalOfs(typing.caret, false, false);
}

void PresetManager::reloadFromDisk() {
    if (library == nullptr) return;
    // The library has rescanned already: the rows' preset numbers may name
    // other presets now, the rows' own record of theirs does not.
    std::vector<zr::ItemIndex> selected;
    presetList.getSelection().getSelectedIndices(selected);
    std::vector<ClipItem> kept;
    for (const zr::ItemIndex& item : selected)
        if (listSource.rowOf(item) != nullptr && item.row >= 0 && size_t(item.row) < rowPresets_.size())
            kept.push_back(rowPresets_[size_t(item.row)]);
    // Taken before reload, which refreshes the details and replaces the status line.
    const Typing typing = typingNow();
    const std::string message(statusLabel.getText().view());
    const double shownAt = messageShownAt_;
    reload(true);
    reselect(resolve(kept));
    // reload has updated the details already, but before the selection was brought back.
    updateDetails();
    resumeTyping(typing);
    if (zr::ZRSystem::getTime() - shownAt < kMessageSeconds) {
        statusLabel.setText(qk::ImmutableString(message));
        // The old time is put back, not the current one, so that repeated reloads do not prolong a
        // message: one shown at 10.0 s and carried over at 11.0 s still counts from 10.0.
        messageShownAt_ = shownAt;
    }
}

void PresetManager::rememberExpansion() {
    // Before the tree has been filled there is nothing to read, and the paths remembered so far
    // are kept rather than cleared.
    if (bankSource.banks.empty()) return;
    expandedPaths.clear();
    for (size_t n = 0; n < bankSource.banks.size() && n < bankPaths.size(); ++n) {
        const zr::ZRSubtreeLayout* sub = bankTree.getSubtreeWidget(bankSource.indexOfBank(int(n)), false);
        // A bank row without a subtree widget counts as closed.
        if (sub != nullptr && sub->isExpanded()) expandedPaths.push_back(bankPaths[n]);
    }
}

void PresetManager::restoreExpansion() {
    // Every bank row, so that a row whose number now names another bank
    // does not stay open by its old number.
    for (size_t n = 0; n < bankPaths.size(); ++n) {
        const bool open = std::find(expandedPaths.begin(), expandedPaths.end(), bankPaths[n]) != expandedPaths.end();
        zr::ZRSubtreeLayout* sub = bankTree.getSubtreeWidget(bankSource.indexOfBank(int(n)), open);
        if (sub != nullptr && sub->isExpanded() != open) sub->setExpanded(open, false);
    }
}

// Makes the rows anew from the current state of the controls. It ends by writing the summary to
// the status line, so a caller with a message of its own has to set it afterwards.
void PresetManager::refilter(bool keepScroll) {
    if (library == nullptr) return;
    PresetFilter filter;
    // What the input method still composes is no search yet.
    filter.search = searchField.getCommittedText();
    for (size_t t = 0; t < tagChips.size(); ++t)
        if (tagChips[t]->getValue() != 0) filter.tags.push_back(int(t));
    filter.scope = scope;
    filter.favouritesOnly = favouritesFilter->getValue() != 0;
    filter.favoriteKey = library->config.favoriteKey;
    PresetRows out = buildPresetRows(library->index, filter);
    // Runs parallel to the rows, one entry for each, and records which preset a row showed by
    // program and path. Empty slots get a placeholder of -1 and no path, so that entry r still
    // belongs to row r. reloadFromDisk depends on this once the preset numbers have changed.
    rowPresets_.clear();
    rowPresets_.reserve(out.rows.size());
    for (const PresetRow& row : out.rows) {
        const bool known = row.preset >= 0 && size_t(row.preset) < library->index.presets.size();
        rowPresets_.push_back(known ? ClipItem{library->index.presets[size_t(row.preset)].program,
                                               library->index.presets[size_t(row.preset)].path}
                                    : ClipItem{-1, std::string()});
    }
    matches = std::move(out.matches);
    listSource.index = &library->index;
    listSource.searchMode = out.searchMode;
    listSource.loadedPreset = loadedPreset ? loadedPreset() : -1;
    listSource.favKey = library->config.favoriteKey;
    // Moves the rows out of the result, so the loop above has to read them first.
    listSource.resetTo(rows, std::move(out.rows));
    // Asks for the top of the list. afterChange may replace this with the row of the first preset
    // it selects.
    if (!keepScroll) scrollRowPending = 0;
    statusLabel.setText(qk::ImmutableString(out.summary));
    // The summary is not a message and gets no time of its own.
    messageShownAt_ = kNoMessage;
    updateBankButtons();
}

// Any bank can be duplicated or exported, but renaming and deleting also need it to be writable
// and not the protected one. With no bank in scope all four are off.
void PresetManager::updateBankButtons() {
    const bool bank = isBank(scope);
    const bool mutableBank = bank && library->index.banks[size_t(scope)].writable() &&
                             library->index.banks[size_t(scope)].path != protectedBank;
    auto enable = [](zr::ZRButton* b, bool on) {
        // Equal means the button is in the wrong state: one that is disabled while it should be on
        // gives true == true and is switched. A button already right is not touched.
        if (b->hasState(zr::WidgetState::Disabled) == on) b->setState(zr::WidgetState::Disabled, !on);
    };
    enable(duplicateBankButton, bank);
    enable(exportButton, bank);
    enable(renameBankButton, mutableBank);
    enable(deleteBankButton, mutableBank);
}

void PresetManager::selectScope(int newScope) {
    if (library == nullptr) return;
    scope = newScope;
    // Recorded at once, because the next reload finds the scope by this path and not by its
    // number.
    scopePath = pathOfScope(library->index, scope);
    refilter(false);
    updateDetails();
}

// With add the row is toggled, so adding one that is already selected takes it out again. Without
// it the row replaces the whole selection.
void PresetManager::selectRow(int row, zr::ItemSelectReason reason, bool add) {
    using Op = zr::ItemSelectionSource::SelectOperation;
    presetList.selectIndex(listSource.getIndexChild(row, listSource.getRootIndex()), add ? Op::Toggle : Op::Set,
                           reason);
}

void PresetManager::scrollToRow(int r) {
    if (r < 0 || size_t(r) >= rows.size()) return;
    // Brings the list up to date with its source first, since the rows may have been reset just
    // before.
    presetList.validateList();
    presetList.scrollToIndex(listSource.getIndexChild(r, listSource.getRootIndex()));
}

void PresetManager::afterChange(const std::string& message, int preset) {
    // A negative preset means that there is nothing to select.
    afterChange(message, preset >= 0 ? std::vector<int>{preset} : std::vector<int>{});
}

// The numbers in presets must be those of the index as it is after the change, since they are
// compared with the rows reload has just made. Presets that the current filter hides are passed
// over.
void PresetManager::afterChange(const std::string& message, const std::vector<int>& presets) {
    reload();
    if (!presets.empty()) {
        presetList.validateList();
        bool first = true;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (std::find(presets.begin(), presets.end(), rows[r].preset) == presets.end()) continue;
            // The first match replaces the selection and later ones join it: with matches in rows
            // 3, 5 and 8, row 3 is set, 5 and 8 are added, and the list is to scroll to 3.
            selectRow(int(r), zr::ItemSelectReason::Unknown, !first);
            if (first) scrollRowPending = int(r);
            first = false;
        }
    }
    // The favourites have an entry in the tree too, although their scope is negative. Other
    // negative scopes leave the tree's selection alone.
    if (scope >= 0 || scope == kScopeFavourites) {
        const zr::ItemIndex item = bankSource.indexOfBank(scope);
        syncingTree_ = true;
        if (item.isValid())
            bankTree.selectIndex(item, zr::ZRListView::SelectReason::Unknown, zr::ZRListView::Select::Single);
        syncingTree_ = false;
    }
    updateDetails();
    // An empty message leaves the text reload put in the status line. Otherwise the message comes
    // last, so that the summary does not cover it, and a failed save of the metadata is added to
    // it.
    if (message.empty()) return;
    const std::string& failure = library->metaWriteFailure();
    status(failure.empty() ? message : message + " - the metadata could not be saved: " + failure);
}

// Returns an ending for the caller's own message: empty when the save worked, otherwise a clause
// starting with a comma, so it can be appended in both cases. The library must be set.
std::string PresetManager::saveMetaEdit() {
    std::string why;
    return library->writeMeta(&why) ? std::string() : ", but it could not be saved: " + why;
}

void PresetManager::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRWidget::onResized(oldSize);
    layout();
}

// The opening curve run backwards: if panelEase gives 0.6 at 0.25, this gives 0.4 at 0.75. Closing
// thus retraces the opening in reverse.
double PresetManager::panelEaseReversed(double x) { return 1.0 - panelEase(1.0 - x); }

void PresetManager::animate(bool opening) {
    if (zr::WidgetAnimationManager* widgets = zr::WidgetAnimationManager::current()) {
        // A panel reopened while it still closes would otherwise have two animations working on
        // the same opacity and transform.
        widgets->abortAnimations(this, zr::WidgetAnimationOpacity::staticTypeId());
        widgets->abortAnimations(this, zr::WidgetAnimationRenderTransform::staticTypeId());
    }
    // Both ends pivot on the middle of the bottom edge; hidden sits a little
    // lower and smaller.
    zr::RenderTransform shown, hidden;
    shown.relativeCenterPoint = hidden.relativeCenterPoint = {0.5f, 1.0f};
    hidden.scale = 0.985f;
    // 28 units scaled to the interface: 56 at a scale of 2. A scale not yet set, 0 or less, counts
    // as 1.
    hidden.translation = {0.0f, 28.0f * (uiScale > 0 ? uiScale : 1.0f)};
    const double now = zr::ZRSystem::getTime();
    // Done before the manager is looked for, so that the panel also appears where nothing can be
    // animated.
    if (opening) setVisibility(zr::Visibility::Visible);
    zr::AnimationManager* manager = zr::AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked()) {
        // Without animation the close is over at once, so there is no slide to wait for.
        closeEnd = now;
        return;
    }
    const qk::EasingFunction ease = opening ? &panelEase : &PresetManager::panelEaseReversed;
    // Closing fades from the present opacity, so a panel closed halfway through its opening does
    // not flash up to full first.
    manager->startAnimation(new zr::WidgetAnimationOpacity(this, opening ? 0.001f : getOpacity(), opening ? 1.0f : 0.001f,
                                                           false),
                            ease, kSlideSeconds, zr::AnimationTimeStart::FirstUpdate, 0);
    manager->startAnimation(new zr::WidgetAnimationRenderTransform(this, opening ? hidden : shown,
                                                                   opening ? shown : hidden, false),
                            ease, kSlideSeconds, zr::AnimationTimeStart::FirstUpdate, 0);
    if (!opening) closeEnd = now + kSlideSeconds;
}

// Starts the close and returns while the panel is still visible; closeEnd tells when the slide is
// over. The closing flag makes a second call do nothing, and input is ignored meanwhile. onClosed
// runs at the start of the slide, not at its end.
void PresetManager::close() {
    if (!isVisibleCombined() || closing) return;
    endInlineEdits();
    closing = true;
    setIgnoreInput(true);
    animate(false);
    if (onClosed) onClosed();
}

void PresetManager::focusSearch() { zr::ZRWidget::setFocusedWidget(&searchField, 2); }

} // namespace zra
