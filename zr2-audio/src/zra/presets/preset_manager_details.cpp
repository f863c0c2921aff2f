/*
 * Builds the tag chips and the details pane from the library's tags and configured fields, fills
 * them from the selection and writes edits back. Widgets are tied to the data by position: chip
 * and toggle t stand for tag t, editor i for field i, so a change to the tags calls for
 * rebuildChips and then updateDetails. The pane shows the first selected preset, but a committed
 * field goes to the whole selection. Each edit is saved before the list is refiltered, and its
 * outcome is reported last.
 */
#include "zra/presets/preset_library.h"
#include "zra/presets/preset_manager.h"

#include <algorithm>
#include <cstdlib>

namespace zra {

namespace {

qk::ImmutableString str(const std::string& text) { return qk::ImmutableString(text); }

// The button cannot take keyboard focus. It has no parent yet, so the caller must add it to one.
zr::ZRButton* chipButton(const std::string& text, const char* tooltip) {
    auto* b = new zr::ZRButton;
    b->setText(str(text));
    b->setToggleMode(true);
    b->setIsFocusable(false);
    b->setCSSClassString(str("pm-chip"));
    b->setTooltipText(qk::ImmutableString(tooltip));
    return b;
}

// A stored number as its leading decimal digits, 0 without any.
int leadingNumber(const std::string& value) { return int(std::strtol(value.c_str(), nullptr, 10)); }

void enable(zr::ZRWidget* w, bool on) { w->setState(zr::WidgetState::Disabled, !on); }

} // namespace

void PresetManager::rebuildChips() {
    // Remembers which filters are on before their chips go. The states return by position: with
    // chips 0 and 1 known and three tags now, chip 2 starts off.
    std::vector<bool> wasOn;
    for (zr::ZRButton* chip : tagChips) wasOn.push_back(chip->getValue() != 0);
    for (auto* list : {&tagChips, &tagToggles}) {
        for (zr::ZRWidget* w : *list) w->die();
        list->clear();
    }
    for (zr::ZRWidget* w : fieldEdits) {
        // A focused editor that goes loses its focus: that must not commit
        // into presets while the pane is being remade.
        if (auto* f = zr::typedCast<PmField>(w)) f->onCommit = nullptr;
        w->die();
    }
    for (zr::ZRWidget* w : fieldLabels) w->die();
    fieldEdits.clear();
    fieldLabels.clear();
    // The old widgets are gone by this point, so without a library the pane stays empty.
    if (library == nullptr) return;
    for (size_t t = 0; t < library->index.tags.size(); ++t) {
        const std::string& tag = library->index.tags[t];
        zr::ZRButton* chip = chipButton(tag, "Only presets with this tag");
        if (t < wasOn.size() && wasOn[t]) chip->setValue(1);
        addChildRelative(chip, zr::WidgetZRel::Before, nullptr);
        tagChips.push_back(chip);
        zr::ZRButton* toggle = chipButton(tag, "Tag the selected presets");
        detailsPane.addChildRelative(toggle, zr::WidgetZRel::Before, nullptr);
        tagToggles.push_back(toggle);
    }
    const std::vector<MetaField>& fields = library->config.fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        auto* label = new zr::ZRLabel;
        label->setText(str(fields[i].label));
        label->setCSSClassString(str("pm-caption"));
        detailsPane.addChildRelative(label, zr::WidgetZRel::Before, nullptr);
        fieldLabels.push_back(label);
        zr::ZRWidget* edit = nullptr;
        if (fields[i].kind == MetaKind::Toggle || fields[i].kind == MetaKind::Rating) {
            auto* b = new zr::ZRButton;
            b->setIsFocusable(false);
            b->setCSSClassString(str("pm-chip"));
            // A rating button does not latch, because each click steps its value in commitField.
            b->setToggleMode(fields[i].kind == MetaKind::Toggle);
            b->setText(str(fields[i].kind == MetaKind::Toggle ? "ON" : "-"));
            edit = b;
        } else {
            auto* f = new PmField;
            f->setCSSClassString(str("pm-field"));
            f->setMultiline(fields[i].kind == MetaKind::LongText);
            if (fields[i].kind == MetaKind::LongText) f->setMaxCharacters(PmField::kLongTextMaxCharacters);
            f->commitOnBlur = true;
            // Captures the index by value, as the loop variable is gone when the commit comes. The
            // selection is read at that moment, not when the editor is made.
            f->onCommit = [this, i] { commitField(int(i)); };
            edit = f;
        }
        detailsPane.addChildRelative(edit, zr::WidgetZRel::Before, nullptr);
        fieldEdits.push_back(edit);
    }
    layout();
}

void PresetManager::updateDetails() {
    if (library == nullptr) return;
    const std::vector<int> selected = selectedPresets();
    const PresetRec* p = selected.empty() || selected.front() < 0 ? nullptr
                                                                   : &library->index.presets[size_t(selected.front())];
    nameField.setText(str(p != nullptr ? p->name : std::string()));
    // Only a preset stored as a file can be renamed here.
    nameField.setReadOnly(p == nullptr || !p->isFile());
    std::string line;
    if (p != nullptr) {
        line = pathOfScope(library->index, p->bank);
        // With three presets selected, the caption names the first one's bank and adds "(+2
        // more)".
        if (selected.size() > 1) line += "   (+" + std::to_string(selected.size() - 1) + " more)";
    } else {
        line = scope == kScopeFavourites ? "Favourites" : scope < 0 ? "All Presets" : pathOfScope(library->index, scope);
    }
    caption.setText(str(line));
    for (size_t t = 0; t < tagToggles.size(); ++t) {
        const bool has = p != nullptr && std::find(p->meta.tags.begin(), p->meta.tags.end(), uint16_t(t)) !=
                                             p->meta.tags.end();
        // Clickable without a selection too, which the click then asks for.
        tagToggles[t]->setValue(has ? 1 : 0);
    }
    const std::vector<MetaField>& fields = library->config.fields;
    // Bounded by both lists, since the editors date from the last rebuildChips and may not match
    // the current fields in number.
    for (size_t i = 0; i < fieldEdits.size() && i < fields.size(); ++i) {
        std::string v;
        if (p != nullptr)
            if (auto it = p->meta.fields.find(fields[i].key); it != p->meta.fields.end()) v = it->second;
        if (auto* f = zr::typedCast<PmField>(fieldEdits[i])) {
            f->setText(str(v));
        } else if (auto* b = zr::typedCast<zr::ZRButton>(fieldEdits[i])) {
            // A toggle is on for any stored text except an empty one or "0". A rating shows a dash
            // when nothing is stored, "3" as three stars and "9" as five. The clamp also keeps a
            // negative number from turning into a huge unsigned length.
            if (fields[i].kind == MetaKind::Toggle) b->setValue(!v.empty() && v != "0" ? 1 : 0);
            else b->setText(str(v.empty() ? std::string("-") : std::string(size_t(std::clamp(leadingNumber(v), 0, 5)), '*')));
        }
        enable(fieldEdits[i], p != nullptr);
    }
}

// Reads the editor's present state, so a toggle button must already hold its new value when this
// runs. A toggle that is off gives an empty value.
void PresetManager::commitField(int i) {
    const std::vector<int> selected = selectedPresets();
    if (library == nullptr || selected.empty() || i < 0 || size_t(i) >= library->config.fields.size() ||
        size_t(i) >= fieldEdits.size())
        return;
    const MetaField& field = library->config.fields[size_t(i)];
    std::string value;
    if (const auto* f = zr::typedCast<PmField>(fieldEdits[size_t(i)])) {
        value = f->text();
    } else if (const auto* b = zr::typedCast<zr::ZRButton>(fieldEdits[size_t(i)])) {
        if (field.kind == MetaKind::Toggle) {
            if (b->getValue() != 0) value.push_back('1'); // not = "1": GCC 12 at -O3 warns falsely
        } else {
            const auto& now = library->index.presets[size_t(selected.front())].meta.fields;
            const auto it = now.find(field.key);
            const int r = it == now.end() ? 0 : leadingNumber(it->second);
            // The rating steps from the first selected preset's value and wraps: none gives 1, 4
            // gives 5, and 5 or more gives an empty value. All selected presets get the same
            // result, so ratings of 2 and 4, in that order, both become 3.
            if (r < 5) value = std::to_string(std::max(r, 0) + 1);
        }
    }
    // The indices were taken before the refilter. The file is written once after the loop, not
    // once per preset.
    for (int n : selected) library->index.setField(n, field.key, value);
    const std::string failure = saveMetaEdit();
    updateDetails();
    // The refilter writes its summary; the outcome goes after it.
    refilterKeepSelection();
    status(field.label + " set on " + std::to_string(selected.size()) + failure);
}

void PresetManager::addTagFromSearch() {
    if (library == nullptr) return;
    // The name is tested after cleaning, so text that cleanTag reduces to nothing is refused as
    // well.
    const std::string name = PresetIndex::cleanTag(searchField.getText().view());
    if (name.empty()) {
        status("type the new tag's name in the search field, then press +");
        return;
    }
    const int tag = library->index.tagId(name, true);
    const std::string failure = saveMetaEdit();
    // Emptied before the refilter, or the new tag's name would go on narrowing the list as a
    // search.
    searchField.setText(qk::ImmutableString(""));
    rebuildChips();
    refilter(false);
    // The remade toggles and editors start blank, so they need the selection's values again.
    updateDetails();
    // A failed save takes the place of the hint. The tag still exists in memory and its chip is
    // shown.
    status("tag " + library->index.tags[size_t(tag)] + " made" +
           (failure.empty() ? ": select presets and press it on the right" : failure));
}

} // namespace zra
