/*
 * Turns what the toggles and fields show into the strings a save writes, and back, and tells the
 * user's input from the dialog's own. placedTags_ and placedFields_ hold what the dialog last put
 * in; a widget that shows something else belongs to the user, and fillUnset() passes over it.
 * fillFrom() brings in a replaced preset's values by that rule, and dropReplace() takes them out
 * again. Widgets, captions, ratings and config fields are matched by position throughout.
 */
#include "zra/presets/preset_save_dialog.h"

#include "zra/presets/preset_library.h"

#include <algorithm>

namespace zra {

// Text fields are known by their widget type, toggles by the field's kind, and what remains is a
// rating. Off and unrated are both the empty string: a rating of 3 gives "3", one of 0 gives "".
std::string PresetSaveDialog::fieldValue(size_t i) const {
    const std::vector<MetaField>& fields = library->config.fields;
    if (auto* edit = zr::typedCast<PmField>(fieldWidgets[i])) return edit->text();
    if (i < fields.size() && fields[i].kind == MetaKind::Toggle)
        return static_cast<zr::ZRButton*>(fieldWidgets[i])->getValue() != 0 ? "1" : "";
    return i < ratings.size() && ratings[i] > 0 ? std::to_string(ratings[i]) : std::string();
}

void PresetSaveDialog::setFieldValue(size_t i, const std::string& value) {
    const std::vector<MetaField>& fields = library->config.fields;
    if (auto* edit = zr::typedCast<PmField>(fieldWidgets[i])) {
        edit->setText(qk::ImmutableString(value));
        return;
    }
    if (i < fields.size() && fields[i].kind == MetaKind::Toggle) {
        static_cast<zr::ZRButton*>(fieldWidgets[i])->setValue(!value.empty() && value != "0" ? 1 : 0);
        return;
    }
    if (i >= ratings.size()) return;
    // Only a single digit from 0 to 5 is a rating; "7" or "4.5" clears it to 0.
    const bool digit = value.size() == 1 && value[0] >= '0' && value[0] <= '5';
    ratings[i] = digit ? value[0] - '0' : 0;
    showRating(int(i));
}

// What a field shows at the opening: the remembered text, or nothing. Toggles and ratings always
// start empty, even if the settings hold a value for their key.
std::string PresetSaveDialog::defaultValue(size_t i) const {
    const MetaField& field = library->config.fields[i];
    if (field.kind == MetaKind::Toggle || field.kind == MetaKind::Rating) return {};
    const auto remembered = rememberedValues.find(field.key);
    return remembered != rememberedValues.end() ? remembered->second : std::string();
}

std::vector<std::pair<std::string, std::string>> PresetSaveDialog::collectFields() const {
    std::vector<std::pair<std::string, std::string>> out;
    const std::vector<MetaField>& fields = library->config.fields;
    for (size_t i = 0; i < fieldWidgets.size() && i < fields.size(); ++i) out.emplace_back(fields[i].key, fieldValue(i));
    return out;
}

// Takes the present state as the dialog's own, so it must run before the user can change anything;
// input already there would later be overwritten as unset.
void PresetSaveDialog::notePlaced() {
    placedTags_.assign(tagToggles.size(), 0);
    for (size_t t = 0; t < tagToggles.size(); ++t) placedTags_[t] = tagToggles[t]->getValue() != 0 ? 1 : 0;
    placedFields_.clear();
    for (size_t i = 0; i < fieldWidgets.size() && i < library->config.fields.size(); ++i)
        placedFields_.push_back(fieldValue(i));
}

bool PresetSaveDialog::fillUnset(const std::vector<int>& tags, const std::vector<std::string>& values) {
    bool shown = false;
    for (size_t t = 0; t < tagToggles.size() && t < placedTags_.size() && t < tags.size(); ++t) {
        const int now = tagToggles[t]->getValue() != 0 ? 1 : 0;
        // Placed "Ann" and still "Ann" is replaced; changed to "Bo" it stays. A value the user set
        // back to the placed one counts as untouched.
        if (now != placedTags_[t]) continue;
        tagToggles[t]->setValue(tags[t]);
        placedTags_[t] = tags[t];
        shown = shown || tags[t] != 0;
    }
    for (size_t i = 0; i < placedFields_.size() && i < values.size(); ++i) {
        if (fieldValue(i) != placedFields_[i]) continue;
        setFieldValue(i, values[i]);
        // Read back rather than copied from values: a stored rating "7" shows as none, and keeping
        // "7" here would make the field look edited by the user.
        placedFields_[i] = fieldValue(i);
        shown = shown || placedFields_[i] != defaultValue(i);
    }
    return shown;
}

bool PresetSaveDialog::fillFrom(int n) {
    const PresetMeta& meta = library->index.presets[size_t(n)].meta;
    // A tag given to the preset since the opening gets its toggle first.
    if (std::any_of(meta.tags.begin(), meta.tags.end(), [&](uint16_t t) { return t >= tagToggles.size(); })) {
        rebuildKeeping(-1);
        layout();
    }
    std::vector<int> tags(tagToggles.size(), 0);
    for (uint16_t t : meta.tags)
        if (t < tags.size()) tags[t] = 1;
    std::vector<std::string> values;
    // A key the preset lacks becomes an empty text, so an untouched field is cleared instead of
    // keeping the remembered value.
    for (const MetaField& field : library->config.fields) {
        const auto it = meta.fields.find(field.key);
        values.push_back(it != meta.fields.end() ? it->second : std::string());
    }
    return fillUnset(tags, values);
}

void PresetSaveDialog::dropReplace() {
    // Noted before the confirmation goes. If nothing was armed, no preset's values were filled in
    // and the fields stay as they are.
    const bool armed = !replacing_.empty();
    dropConfirmation();
    if (!armed) return;
    std::vector<std::string> values;
    for (size_t i = 0; i < placedFields_.size(); ++i) values.push_back(defaultValue(i));
    fillUnset(std::vector<int>(tagToggles.size(), 0), values);
}

// alsoOn is a tag id, or -1 for none. The caller runs layout() afterwards, since new widgets may
// have been made.
void PresetSaveDialog::rebuildKeeping(int alsoOn) {
    std::vector<int> on(tagToggles.size(), 0);
    for (size_t t = 0; t < tagToggles.size(); ++t) on[t] = tagToggles[t]->getValue() != 0 ? 1 : 0;
    std::vector<std::string> values;
    for (size_t i = 0; i < fieldWidgets.size() && i < library->config.fields.size(); ++i)
        values.push_back(fieldValue(i));
    rebuild();
    // Typed texts, on/off states and ratings survive the rebuild, and so
    // does what the dialog itself had put there; a new toggle starts off.
    for (size_t i = 0; i < fieldWidgets.size() && i < values.size(); ++i) setFieldValue(i, values[i]);
    // Toggles on, off, on with alsoOn 3 become on, off, on, on once the fourth exists.
    on.resize(tagToggles.size(), 0);
    if (alsoOn >= 0 && size_t(alsoOn) < on.size()) on[size_t(alsoOn)] = 1;
    for (size_t t = 0; t < tagToggles.size(); ++t) tagToggles[t]->setValue(on[t]);
    // A new toggle counts as placed off. One switched on through alsoOn therefore differs from its
    // placed value, and a later fill or dropReplace() leaves it on.
    placedTags_.resize(tagToggles.size(), 0);
}

} // namespace zra
