#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/list/zr_list_view.h"
#include "zra/presets/bank_tree_source.h"
#include "zra/presets/pm_field.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zra {

class PresetLibrary;
struct SaveDialogSettings;

// The overlay that writes the sound playing now as a new preset file, with
// its tags and metadata fields, into a user bank. It darkens the editor and
// centres a panel; between uses it stays a hidden child of the editor root.
// What it remembers across runs lives in a settings file in the preset
// folder. UI thread only.
class PresetSaveDialog : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetSaveDialog, zr::ZRWidget)

public:
    // Tab goes round the dialog's own fields: the editor behind it takes
    // no keys while it is open.
    bool isFocusScope() const override { return true; }
    std::function<void(int)> onSaved;
    std::function<void()> onClosed;
    // The preset playing now (-1 for none): of several presets whose names
    // are the typed one in other capitals or forms, the one a save replaces.
    std::function<int()> loadedPreset;
    std::vector<std::string> rememberedFields{"author"};
    std::string settingsFileName = ".savedialog";
    PresetLibrary* library = nullptr;

    zr::ZRWidget panel;
    zr::ZRLabel titleLabel, nameCaption, tagsCaption, saveToCaption, whereLabel, statusLabel;
    PmField nameField, tagField;
    zr::ZRButton* closeButton = nullptr;
    zr::ZRButton* chooseButton = nullptr;
    zr::ZRButton* cancelButton = nullptr;
    zr::ZRButton* saveButton = nullptr;
    std::vector<zr::ZRButton*> tagToggles;
    std::vector<zr::ZRWidget*> fieldWidgets;
    std::vector<zr::ZRLabel*> fieldCaptions;
    std::vector<int> ratings;
    BankTreeSource bankSource;
    zr::ZRListView bankTree;
    int bankIndex = -1;
    double confirmUntil = 0;
    bool treeShown = false;
    std::string lastBank;
    std::map<std::string, std::string> rememberedValues;

    PresetSaveDialog();
    ~PresetSaveDialog() override;
    std::string_view cssTypeName() const override { return "PresetSaveDialog"; }

    void open(const qk::RectT<int>& rect);
    void close();
    void save();
    void addTag();
    void status(const std::string& text);
    // A save the library refused: its reason first, then the path it could
    // not write, its folders shortened in their middle to the status line's
    // width.
    void failed(const std::string& err);

    void rebuild();
    void layout();
    void showRating(int i);
    void updateWhere();
    void showBankInTree();
    std::string freeUserName() const;

    // Empty, or why the settings file was not read ("<name>: <reason>").
    std::string readSettings();
    void writeSettings() const;
    std::string settingsPath() const;

    bool onEvent(const zr::WidgetEvent& event) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    void caption(zr::ZRLabel& label, const char* text);
    zr::ZRButton* button(const char* text, const char* tooltip, const char* cssClass);
    PmField* makeTextField(const MetaField& field);
    void dropConfirmation();
    // The confirmation dropped by the user's edit of the name or the bank:
    // what the replaced preset had filled in goes too.
    void dropReplace();
    // The failure's text fitted to the status line as it is laid out now.
    void fitStatus();
    std::string statusLead, statusPath;
    // The lowest slot of a slotted bank that no preset uses, or -1.
    int firstFreeSlot(int bank) const;
    // Asks for a second click before replacing; true when the save may go on.
    bool checkReplace(const std::string& name, bool& replace);
    // Where a preset has the name of the file `path` (in any case or form):
    // SAVE is armed to replace it, or the status line names the several
    // that have it. False when none has.
    bool askIfTaken(const std::string& path);
    // Arms SAVE to replace the file at `path`, and says so by its own name.
    void armReplace(const std::string& path, bool filled);
    std::string replacing_;  // the file a second SAVE replaces

    // The values of the tag toggles and the fields as the dialog itself set
    // them (at the opening, or from a replaced preset): a widget that shows
    // another value was set by the user, and keeps it.
    std::vector<int> placedTags_;
    std::vector<std::string> placedFields_;
    void notePlaced();
    // Field i's value as a save writes it, and the other way.
    std::string fieldValue(size_t i) const;
    void setFieldValue(size_t i, const std::string& value);
    std::string defaultValue(size_t i) const;
    // Sets the toggles and fields the user did not set; answers whether any
    // of them shows other than at the opening.
    bool fillUnset(const std::vector<int>& tags, const std::vector<std::string>& values);
    // With the tags and fields of preset n, which a save over replaces.
    bool fillFrom(int n);
    // Rebuilds the toggles and fields (the library's tags changed), each
    // keeping what it shows; the tag `alsoOn` is switched on too.
    void rebuildKeeping(int alsoOn);
    // Sets the dialog's tags and fields on the saved preset and writes the
    // metadata file; why it could not be saved, or empty.
    std::string applyToSaved(int preset, const std::vector<int>& tags,
                      const std::vector<std::pair<std::string, std::string>>& fields);
    std::vector<std::pair<std::string, std::string>> collectFields() const;
    bool onFieldClick(const zr::WidgetEvent& event);
};

class PresetIndex;

// The first "User N" (N from 1) that no preset file of the index is named.
std::string firstFreeUserName(const PresetIndex& index);

} // namespace zra
