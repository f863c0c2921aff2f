#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/list/zr_list_view.h"
#include "zra/presets/bank_tree_source.h"
#include "zra/presets/pm_field.h"
#include "zra/presets/preset_list_source.h"
#include "zra/presets/preset_rows.h"

#include <functional>
#include <string>
#include <vector>

namespace kvui {
struct StripMenuStyle;
}

namespace zra {

class PresetLibrary;

// The preset browser panel: the bank tree, the list its scope and the
// search give, the status line, and the bank commands with bank file import
// and export. Every command changes the library and then reloads the panel
// from it, reporting its outcome once in the status line. UI thread only.
class PresetManager : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetManager, zr::ZRWidget)

public:
    // One clipboard entry: a factory program by number, a preset file by path.
    struct ClipItem {
        int program = -1;
        std::string path;
    };

    PresetLibrary* library = nullptr;
    std::vector<ClipItem> clipboard;
    bool clipboardIsCut = false;
    int scope = kScopeAll;
    std::string scopePath;
    std::vector<std::string> bankPaths;
    std::vector<PresetRow> rows;
    std::vector<int> matches;
    std::vector<int> chipsOn;      // tag ids whose chips are on
    bool favouritesOn = false;     // the star filter
    bool editScopePending = false; // the next poll opens the new bank's editor

    PmField searchField;
    PmField nameField; // renames the first selected preset on Enter
    zr::ZRLabel statusLabel;
    BankTreeSource bankSource;
    zr::ZRListView bankTree;
    PresetListSource listSource;
    zr::ZRListView presetList;
    zr::ZRButton* deleteButton = nullptr;     // the selected presets
    zr::ZRButton* bankDeleteButton = nullptr; // the scope bank
    // The DELETE button waiting for its second click, and its caption.
    zr::ZRButton* confirmButton = nullptr;
    qk::ImmutableString confirmText;
    double confirmUntil = 0;

    // The editor's links: loading a library preset by index, the index of
    // the one loaded (-1 for none), the bank renames and deletions leave
    // alone, the menus' look and the layer they open in.
    std::function<void(int)> onLoad;
    std::function<int()> loadedPreset;
    std::function<void()> onClosed;
    std::string protectedBank;
    const kvui::StripMenuStyle* menuStyle = nullptr;
    zr::ZRWidget* menuHost = nullptr;
    // The share of the free height above the strip the panel takes.
    double heightFraction = 0.62;
    // Set while the panel is on its way out.
    bool closing = false;

    PresetManager();
    ~PresetManager() override;
    std::string_view cssTypeName() const override { return "PresetManager"; }

    void status(const std::string& message);
    // Shown, and not on its way out.
    bool isShown() const { return isVisibleCombined() && !closing; }
    float scaleOfUI() const { return uiScale; }
    // The editor's per-frame call.
    void poll();
    // Opening shows the panel, closing hides it (no animation yet).
    void animate(bool opening);
    // Selects the loaded preset's row when the list shows it.
    void revealLoaded();
    void focusSearch();
    // Inline renames are not built: nothing is open to end.
    void endInlineEdits() {}
    // Loads the preset of a list row (nothing for a row without one).
    void load(const zr::ItemIndex& item);
    void reload();
    void refilter(bool keepScroll);
    void afterChange(const std::string& message, int preset);
    // refilter(true) with the same presets selected again (not as the
    // user's selection).
    void refilterKeepSelection();
    void toggleTag(int tag);
    void toggleFavorite();
    void renameSelected();
    // Selects the next (+1) or previous (-1) row holding a preset.
    void stepList(int step);
    // The bank tree's selection becomes the scope.
    void selectScope(int newScope);

    // Preset indices of the selected list rows in row order; empty slots
    // never count.
    std::vector<int> selectedPresets();
    void deleteSelected();
    void copySelection(bool cut);
    // The presets the clip items name now; those gone since are left out.
    std::vector<int> resolve(const std::vector<ClipItem>& items) const;
    // Into the selected writable bank (else the user bank), from the slot of
    // the current row when it lists that bank.
    void paste();
    // Runs `action` on the second click of `button` within five seconds; the
    // first click only arms it, showing "SURE?".
    void confirm(zr::ZRButton* button, void (PresetManager::*action)());

    void newBank();
    void duplicateBank();
    void deleteBank();
    void importBank();
    void exportBank();
    // What the file dialogs' answers run.
    void importFrom(const std::string& path);
    void exportTo(int bank, std::string path);
    // Where EXPORT proposes to write a bank, its folder made.
    std::string exportDefaultPath(int bank) const;

    // Search on top, the bank tree beside the list, the status line below.
    void layout();
    bool onEvent(const zr::WidgetEvent& event) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    bool onKey(const zr::WidgetEvent& event);
    bool isBank(int n) const;
    int userBank() const;
    int newBankParent() const;
    std::string bankExt() const;

    // Set while the panel itself changes the tree, whose selection events
    // then are not the user's choice of scope.
    bool syncingTree_ = false;
};

} // namespace zra
