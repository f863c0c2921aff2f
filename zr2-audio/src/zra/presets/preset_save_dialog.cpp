/*
 * Builds and runs the form in which a preset gets its name, tags, field values and bank. The
 * constructor makes the fixed widgets once, while open rescans the library, reads the remembered
 * settings, has rebuild make the widgets for the library's tags and fields, and picks a bank
 * before anything is shown. That order matters, because the text fields take their remembered
 * values as they are made. Afterwards onEvent routes clicks and changes, and a new name or bank
 * drops a pending replace. The fields of the configuration, fieldWidgets and ratings share one
 * index.
 */
#include "zra/presets/preset_save_dialog.h"

#include "qk/string/name_key.h"
#include "zr/file/regular_file_read.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/widget_event.h"
#include "zra/core/patch_file.h"
#include "zra/core/state_blob.h"
#include "zra/presets/preset_library.h"
#include "zra/presets/save_dialog_settings.h"
#include "zra/widgets/fit_text.h"
#include "zra/widgets/icons.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zra {

namespace {

qk::ImmutableString str(std::string_view text) { return qk::ImmutableString(text); }

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through untouched.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

} // namespace

PresetSaveDialog::PresetSaveDialog() {
    setVisibility(zr::Visibility::Invisible);
    setIsFocusable(true);
    ensureIcons();
    panel.setCSSClassString(str("pm-root pm-dialog"));
    addChildRelative(&panel, zr::WidgetZRel::Before, nullptr);
    caption(titleLabel, "SAVE PRESET");
    titleLabel.addCSSClass(zr::makeZRID("pm-title"));
    closeButton = button("x", "Close without saving (Esc)", "pm-btn");
    caption(nameCaption, "NAME");
    caption(tagsCaption, "TAGS");
    caption(saveToCaption, "SAVE TO");
    nameField.setCSSClassString(str("pm-field"));
    nameField.setFocusSelectAll(true);
    // Committing the name saves, whereas committing the tag field below only adds a tag and leaves
    // the dialog open.
    nameField.onCommit = [this] { save(); };
    nameField.onCancel = [this] { close(); };
    panel.addChildRelative(&nameField, zr::WidgetZRel::Before, nullptr);
    tagField.setCSSClassString(str("pm-field"));
    tagField.setPlaceholderText(str("+ tag"));
    tagField.onCommit = [this] { addTag(); };
    tagField.onCancel = [this] { close(); };
    panel.addChildRelative(&tagField, zr::WidgetZRel::Before, nullptr);
    whereLabel.setCSSClassString(str("pm-where"));
    whereLabel.setSqueezable(true);
    panel.addChildRelative(&whereLabel, zr::WidgetZRel::Before, nullptr);
    chooseButton = button("CHOOSE...", "Show the banks, to save somewhere else", "pm-btn");
    chooseButton->setToggleMode(true);
    bankSource.banksOnly = true;
    bankTree.setIsTree(true);
    bankTree.setMultiSelect(false);
    bankTree.setSingleClickExpand(true);
    // The tree keeps using bankSource from here on, which is why the destructor detaches it first.
    bankTree.setSource(&bankSource);
    bankTree.setCSSClassString(str("pm-banks"));
    // A tree marks no focused row of its own here: the keyboard's focus
    // shows on it as the ring around the preset list.
    bankTree.setNoDrawDefaultFocus(false);
    panel.addChildRelative(&bankTree, zr::WidgetZRel::Before, nullptr);
    statusLabel.setCSSClassString(str("pm-status"));
    statusLabel.setSqueezable(true);
    panel.addChildRelative(&statusLabel, zr::WidgetZRel::Before, nullptr);
    cancelButton = button("CANCEL", "Close without saving (Esc)", "pm-btn");
    saveButton = button("SAVE", "Write the patch playing now (Enter)", "pm-save");
}

PresetSaveDialog::~PresetSaveDialog() {
    // The tree lets go of its source before either goes.
    bankTree.setSource(nullptr);
    // With the callbacks cleared, nothing that happens during the rest of the teardown can call
    // back into the owner.
    onSaved = nullptr;
    onClosed = nullptr;
}

// The label ignores input, so a caption does not take clicks meant for the dialog.
void PresetSaveDialog::caption(zr::ZRLabel& label, const char* text) {
    label.setText(str(text));
    label.setCSSClassString(str("pm-caption"));
    label.setIgnoreInput(true);
    panel.addChildRelative(&label, zr::WidgetZRel::Before, nullptr);
}

// The new button is handed to the panel, and the dialog keeps a plain pointer that it does not
// delete itself. It takes no focus, so a click leaves the keyboard in the text field.
zr::ZRButton* PresetSaveDialog::button(const char* text, const char* tooltip, const char* cssClass) {
    auto* b = new zr::ZRButton;
    b->setText(str(text));
    b->setIsFocusable(false);
    b->setCSSClassString(str(std::string("pm-btn ") + cssClass));
    b->setTooltipText(str(tooltip));
    panel.addChildRelative(b, zr::WidgetZRel::Before, nullptr);
    return b;
}

// Clearing the stored path makes a later fitStatus return at once. Otherwise it would write an old
// failure over this message.
void PresetSaveDialog::status(const std::string& text) {
    statusLead.clear();
    statusPath.clear();
    statusLabel.setText(str(text));
}

// Puts the reason before the path, so that shortening to the label's width takes from the path.
// "could not write /a/b.x: disk full" becomes the lead "not saved: disk full - " and the path
// "/a/b.x". Messages of another form are shown whole.
void PresetSaveDialog::failed(const std::string& err) {
    static constexpr std::string_view kCouldNotWrite = "could not write ";
    // The search starts behind the prefix. An error shorter than that finds nothing and takes the
    // plain way out.
    const size_t reasonAt = err.find(": ", kCouldNotWrite.size());
    if (err.rfind(kCouldNotWrite, 0) != 0 || reasonAt == std::string::npos) {
        status("not saved: " + err);
        return;
    }
    statusLead = "not saved: " + err.substr(reasonAt + 2) + " - ";
    statusPath = err.substr(kCouldNotWrite.size(), reasonAt - kCouldNotWrite.size());
    fitStatus();
}

// Works from statusLead and statusPath rather than from the label's text, so it can run again at
// another width without shortening what is already shortened.
void PresetSaveDialog::fitStatus() {
    if (statusPath.empty()) return;
    const zr::FontPtr font = statusLabel.getFont();
    const float width = float(statusLabel.getPaddingRect().w);
    // Before the label has a font or a width there is nothing to measure against, so the full text
    // is set.
    if (!font || width <= 0) {
        statusLabel.setText(str(statusLead + statusPath));
        return;
    }
    const zr::TextPaintConfig config = zr::FontStash::makeTextConfig(font, qk::Color(0xFFFFFFFFu), zr::AlignLeft);
    // The folders give way before the file's name does.
    const size_t slash = statusPath.rfind('/');
    const std::string_view path(statusPath);
    // For "/a/b.x" the folders are "/a" and the tail is "/b.x". A path with no slash, or with its
    // only slash in front, has no folders to give up.
    if (slash != std::string::npos && slash > 0) {
        const qk::ImmutableString shown = fitMiddle(config, statusLead, path.substr(0, slash), path.substr(slash), width);
        // The result counts only if the file's name survived whole. Otherwise the path is
        // shortened as one piece below.
        if (shown.view().ends_with(path.substr(slash))) {
            statusLabel.setText(shown);
            return;
        }
    }
    statusLabel.setText(fitMiddle(config, statusLead, path, "", width));
}

// A dialog already closed returns early, so onClosed runs once per closing. The visibility changes
// before the callback, so a close called from within it does nothing.
void PresetSaveDialog::close() {
    if (getVisibility() != zr::Visibility::Visible) return;
    setVisibility(zr::Visibility::Invisible);
    if (onClosed) onClosed();
}

void PresetSaveDialog::open(const qk::RectT<int>& rect) {
    if (library == nullptr) return;
    // Comes first, since the bank tree, the tag buttons and the suggested name are all taken from
    // the index.
    library->rescan();
    const std::string problem = readSettings();
    bankSource.setIndex(&library->index);
    rebuild();
    notePlaced();
    const std::vector<BankRec>& banks = library->index.banks;
    // The bank used last wins if it still exists and can be written, then the configured user
    // bank. If neither is found, bankIndex stays -1 and no bank is chosen.
    bankIndex = -1;
    for (size_t n = 0; n < banks.size() && bankIndex < 0; ++n)
        if (!lastBank.empty() && banks[n].path == lastBank && banks[n].writable()) bankIndex = int(n);
    for (size_t n = 0; n < banks.size() && bankIndex < 0; ++n)
        if (banks[n].path == library->config.userBank) bankIndex = int(n);
    chooseButton->setValue(treeShown ? 1 : 0);
    showBankInTree();
    dropConfirmation();
    // Set even when there is no problem, since the empty text clears what an earlier opening left.
    status(problem);
    setRect(rect);
    layout();
    setVisibility(zr::Visibility::Visible);
    setFocusedWidget(&nameField, 0);
    nameField.setText(str(freeUserName()));
    // The suggested name is selected whole, so typing replaces it.
    nameField.engine().selectionSelectAll();
}

std::string PresetSaveDialog::freeUserName() const {
    return library != nullptr ? firstFreeUserName(library->index) : "User 1";
}

std::string firstFreeUserName(const PresetIndex& index) {
    // One pass over the presets: a folder of "User 1" to "User N" would
    // otherwise be walked once for every number. Folded, as a save compares
    // names: "user 1" takes "User 1".
    std::unordered_set<std::string> taken;
    taken.reserve(index.presets.size());
    for (const PresetRec& p : index.presets)
        if (p.isFile()) taken.insert(qk::unicode::nameKey(p.name));
    // Takes the lowest free number, so "User 1" and "User 3" give "User 2". The loop ends because
    // the set of taken names is finite.
    for (int n = 1;; ++n) {
        std::string candidate = "User " + std::to_string(n);
        if (!taken.contains(qk::unicode::nameKey(candidate))) return candidate;
    }
}

// The deadline, the pending replacement and the button's text belong to one question, so they are
// reset together.
void PresetSaveDialog::dropConfirmation() {
    confirmUntil = 0;
    replacing_.clear();
    saveButton->setText(str("SAVE"));
}

// A long text gets no commit handler, so it cannot trigger a save the way a one-line field does.
// Remembered values are found by the field's key, so a changed label does not lose them.
PmField* PresetSaveDialog::makeTextField(const MetaField& field) {
    auto* edit = new PmField;
    edit->setCSSClassString(str("pm-field"));
    if (field.kind == MetaKind::LongText) {
        edit->setMultiline(true);
        edit->setMaxCharacters(PmField::kLongTextMaxCharacters);
    } else
        edit->onCommit = [this] { save(); };
    edit->onCancel = [this] { close(); };
    if (auto it = rememberedValues.find(field.key); it != rememberedValues.end()) edit->setText(str(it->second));
    return edit;
}

// Discards the old tag and field widgets and makes new ones from the library's present tags and
// configuration. The vectors are cleared right after die(), so no pointer to a discarded widget is
// left for the event code to compare with. Tags start switched off.
void PresetSaveDialog::rebuild() {
    for (zr::ZRWidget* w : tagToggles) w->die();
    for (zr::ZRWidget* w : fieldWidgets) w->die();
    for (zr::ZRWidget* w : fieldCaptions) w->die();
    tagToggles.clear();
    fieldWidgets.clear();
    fieldCaptions.clear();
    if (library == nullptr) return;
    for (const std::string& tag : library->index.tags) {
        auto* t = new zr::ZRButton;
        t->setText(str(tag));
        t->setToggleMode(true);
        t->setIsFocusable(false);
        t->setCSSClassString(str("pm-btn pm-chip"));
        panel.addChildRelative(t, zr::WidgetZRel::Before, nullptr);
        tagToggles.push_back(t);
    }
    const std::vector<MetaField>& fields = library->config.fields;
    // Every field gets an entry, not just the ratings, so that one index fits the fields, their
    // widgets and this vector.
    ratings.assign(fields.size(), 0);
    for (const MetaField& field : fields) {
        auto* label = new zr::ZRLabel;
        label->setText(str(upper(field.label)));
        label->setCSSClassString(str("pm-caption"));
        label->setIgnoreInput(true);
        panel.addChildRelative(label, zr::WidgetZRel::Before, nullptr);
        fieldCaptions.push_back(label);
        zr::ZRWidget* input = nullptr;
        if (field.kind == MetaKind::Toggle || field.kind == MetaKind::Rating) {
            auto* b = new zr::ZRButton;
            b->setIsFocusable(false);
            b->setCSSClassString(str("pm-btn pm-chip"));
            // A rating is a plain button, because its clicks count up instead of switching between
            // two states.
            b->setToggleMode(field.kind == MetaKind::Toggle);
            b->setText(str(field.kind == MetaKind::Toggle ? "ON" : "-"));
            input = b;
        } else {
            input = makeTextField(field);
        }
        panel.addChildRelative(input, zr::WidgetZRel::Before, nullptr);
        fieldWidgets.push_back(input);
    }
}

// Shows 3 as "***" and 0 as "-". An index outside the vectors, or a field whose widget is not a
// button, is ignored.
void PresetSaveDialog::showRating(int i) {
    if (i < 0 || size_t(i) >= fieldWidgets.size() || size_t(i) >= ratings.size()) return;
    auto* b = zr::typedCast<zr::ZRButton>(fieldWidgets[size_t(i)]);
    if (b == nullptr) return;
    const int r = ratings[size_t(i)];
    b->setText(str(r == 0 ? std::string("-") : std::string(size_t(r), '*')));
}

void PresetSaveDialog::showBankInTree() {
    // Done before the early returns, so the label is brought up to date even when no bank is
    // chosen.
    updateWhere();
    if (bankIndex < 0) return;
    const zr::ItemIndex item = bankSource.indexOfBank(bankIndex);
    if (!item.isValid()) return;
    // The selection comes first because the next two calls work from it: the parents are expanded
    // so that the row is there to scroll to.
    bankTree.selectIndex(item, zr::ZRListView::SelectReason::Unknown, zr::ZRListView::Select::Single);
    bankTree.expandToSelected(false, 0, false);
    bankTree.scrollToSelectedRow(false);
}

std::string PresetSaveDialog::settingsPath() const {
    const std::string dir = library != nullptr ? library->presetDir() : std::string();
    return dir + "/" + settingsFileName;
}

// Returns a message for the status line, empty when there is nothing to report. A file that cannot
// be read is passed over silently unless it was set aside for its size. The remembered values are
// cleared first, so those of an earlier opening do not linger.
std::string PresetSaveDialog::readSettings() {
    rememberedValues.clear();
    std::vector<unsigned char> bytes;
    if (library == nullptr) return {};
    std::string why;
    if (!zr::readRegularFile(settingsPath(), kMaxStateBytes, bytes, &why)) {
        const std::string aside = zr::setAsideWhenHuge(settingsPath());
        return aside.empty() ? std::string() : settingsFileName + ": " + why + aside;
    }
    // Seeded with the present values, so whatever the parse does not set stays as it was.
    SaveDialogSettings s{treeShown, lastBank, {}};
    parseSaveDialogSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), s);
    treeShown = s.treeShown;
    lastBank = std::move(s.lastBank);
    rememberedValues = std::move(s.rememberedValues);
    return {};
}

// The result of the save is ignored on purpose: settings that cannot be written do not get in the
// way of saving presets.
void PresetSaveDialog::writeSettings() const {
    if (library == nullptr) return;
    const std::string text = formatSaveDialogSettings(SaveDialogSettings{treeShown, lastBank, rememberedValues});
    (void)saveBlobFile(settingsPath(), text.data(), text.size());
    flushUserData();
}

// Handles rating buttons alone; for other fields it returns false and the event goes on.
bool PresetSaveDialog::onFieldClick(const zr::WidgetEvent& event) {
    if (library == nullptr) return false;
    for (size_t i = 0; i < fieldWidgets.size() && i < library->config.fields.size(); ++i) {
        if (event.target != fieldWidgets[i] || library->config.fields[i].kind != MetaKind::Rating) continue;
        // Counts up to 5 and then starts over: 4 becomes 5, and 5 becomes 0.
        ratings[i] = ratings[i] < 5 ? ratings[i] + 1 : 0;
        showRating(int(i));
        return true;
    }
    return false;
}

bool PresetSaveDialog::onEvent(const zr::WidgetEvent& event) {
    using zr::EventType;
    if (event.type == EventType::KeyDown && event.key == zr::Key::Esc) {
        close();
        return true;
    }
    if (event.type == EventType::Click) {
        if (event.target == closeButton || event.target == cancelButton) {
            close();
            return true;
        }
        if (event.target == saveButton) {
            save();
            return true;
        }
        if (event.target == chooseButton) {
            // Read from the button, which keeps the toggle state itself, instead of being flipped
            // here.
            treeShown = chooseButton->getValue() != 0;
            writeSettings();
            if (treeShown) showBankInTree();
            layout();
            return true;
        }
        if (onFieldClick(event)) return true;
    }
    if (event.type == EventType::Changed && event.target == &nameField) {
        dropReplace();
        return true;
    }
    if (event.type == EventType::Changed && event.target == &bankTree) {
        // By id: a bank below the top level is no child of the tree's root.
        const int bank = bankSource.scopeOfId(uint64_t(bankTree.getSelectedID()));
        // Rows that are no bank give a negative number. Choosing the current bank again, as
        // showBankInTree does, must not drop a pending replace.
        if (bank >= 0 && bank != bankIndex) {
            bankIndex = bank;
            dropReplace();
            updateWhere();
        }
        return true;
    }
    // Mouse events on the dialog itself, outside its child widgets, count as handled, so they do
    // not reach what lies beneath.
    if (event.target != this) return false;
    return event.type == EventType::Click || event.type == EventType::MouseDown || event.type == EventType::MouseUp ||
           event.type == EventType::Wheel || event.type == EventType::ContextMenu;
}

// Paints only the backdrop over the dialog's whole area; the panel is a child widget with its own
// painting.
void PresetSaveDialog::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    list->beginPath();
    list->rect(float(r.x), float(r.y), float(r.w), float(r.h));
    list->fillPath(qk::Color(0x96000000u), zr::FillFlags(4));
}

void PresetSaveDialog::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRWidget::onResized(oldSize);
    layout();
}

} // namespace zra
