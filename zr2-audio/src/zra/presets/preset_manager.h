#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_view.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/menu_item.h"
#include "zr/widget/widget_listener.h"
#include "zra/presets/bank_tree_source.h"
#include "zra/presets/confirm_click.h"
#include "zra/presets/pm_field.h"
#include "zra/presets/preset_drag.h"
#include "zra/presets/preset_list_source.h"
#include "zra/presets/preset_rows.h"
#include "zra/widgets/strip_menu.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zr {
struct FileDialog;
}

namespace kvui {
struct StripMenuStyle;
}

namespace zra {

class PresetLibrary;

// What the status line says once where PresetLibrary::remadeFilesLookAlike.
extern const char* const kRemadeFilesLookAlike;

// The preset browser panel: the bank tree, the list its scope, search and
// tag chips give, the details pane of the selected presets, the status line,
// the preset and bank commands with their context menus, and bank file
// import and export. Every command changes the library and then reloads the panel
// from it, reporting its outcome once in the status line. UI thread only.
class PresetManager : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetManager, zr::ZRWidget)

public:
    // Tab and the arrows stay among the browser's own widgets.
    bool isFocusScope() const override { return true; }
    // One clipboard entry: a factory program by number, a preset file by
    // path (and, on the clipboard, by its metadata key and name then).
    struct ClipItem {
        int program = -1;
        std::string path;
        std::string key{};
        std::string name{};
    };

    // The drag policy of one of the two views: which rows may be dragged,
    // whether a drop would be taken and with what effect, and the drop.
    struct Dnd {
        struct Verdict {
            bool accepted = false;
            uint32_t effect = 2;  // zr::DropMove
        };
        PresetManager* owner = nullptr;
        bool forBanks = false;

        bool getDragAllowed(const zr::ItemIndex& index) const;
        Verdict onDragOver(const PresetDragData& data, const zr::ItemIndex& target, PresetDropPosition position,
                           zr::ModifierKeys modifiers) const;
        void drop(const PresetDragData& data, const zr::ItemIndex& target, PresetDropPosition position,
                  zr::ModifierKeys modifiers) const;
    };

    PresetLibrary* library = nullptr;
    Dnd bankDnd{this, true}, listDnd{this, false};
    std::vector<ClipItem> clipboard;
    bool clipboardIsCut = false;
    int scope = kScopeAll;
    std::string scopePath;
    std::vector<std::string> bankPaths;
    std::vector<std::string> expandedPaths; // expanded banks, kept across reloads
    std::vector<PresetRow> rows;
    std::vector<int> matches;
    bool editScopePending = false; // the next poll opens the new bank's editor
    bool scrollScopePending = false;
    int scrollRowPending = -1;
    // What an inline editor left for the next poll: (file path or bank
    // path, new name).
    std::pair<std::string, std::string> pendingPresetRename, pendingBankRename;

    PmField searchField;
    zr::ZRLabel statusLabel;
    // The bank tree, the list and the details side by side; the user
    // resizes them by dragging the gaps. Declared before the three so that
    // they leave it before it goes.
    zr::ZRBoxLayout columns;
    BankTreeSource bankSource;
    zr::ZRListView bankTree;
    PresetListSource listSource;
    // Row widgets only for the rows in view: a search over thousands of
    // presets rebuilds no more than a screenful.
    zr::ZRListViewVirtual presetList;
    zr::ZRWidget detailsPane;
    int detailsWidth = -1;
    PmField nameField; // renames the first selected preset on Enter
    zr::ZRLabel caption;
    // The one inline editor over a row of the list or the tree.
    PmField inlineField;
    zr::ZRButton* closeButton = nullptr;
    zr::ZRButton* addTagButton = nullptr;
    zr::ZRButton* favouritesFilter = nullptr;
    zr::ZRButton* newBankButton = nullptr;
    zr::ZRButton* duplicateBankButton = nullptr;
    zr::ZRButton* renameBankButton = nullptr;
    zr::ZRButton* deleteBankButton = nullptr;
    zr::ZRButton* importButton = nullptr;
    zr::ZRButton* exportButton = nullptr;
    zr::ZRButton* copyButton = nullptr;
    zr::ZRButton* cutButton = nullptr;
    zr::ZRButton* pasteButton = nullptr;
    zr::ZRButton* deletePresetsButton = nullptr;
    zr::ZRButton* favButton = nullptr;
    zr::ZRButton* previewButton = nullptr;
    std::vector<zr::ZRButton*> tagChips;   // filter the list
    std::vector<zr::ZRButton*> tagToggles; // tag the selected presets
    std::vector<zr::ZRWidget*> fieldEdits; // a PmField or a ZRButton each
    std::vector<zr::ZRLabel*> fieldLabels;
    zr::MenuItemSource listMenuItems, bankMenuItems;
    // The DELETE button waiting for its second click.
    ConfirmClick deleteConfirm;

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
    double heightFraction = 0.66;
    // Set while the panel is on its way out, until closeEnd.
    bool closing = false;
    double closeEnd = 0;

    PresetManager();
    ~PresetManager() override;
    std::string_view cssTypeName() const override { return "PresetManager"; }

    // A message in the status line: the outcome of what the user did,
    // which a reload from disk leaves in place for kMessageSeconds.
    void status(const std::string& message);
    static constexpr double kMessageSeconds = 4.0;
    // Shown, and not on its way out.
    bool isShown() const { return isVisibleCombined() && !closing; }
    float scaleOfUI() const { return uiScale; }
    // The editor's per-frame call.
    void poll();
    // Says in the status line, once, that the library could not use its
    // metadata file and where it keeps it (poll calls it while shown).
    void tellMetaProblem();
    // Says what the library's scans found of renames a kill cut short.
    void tellCutMoves();
    // Opening fades the panel in while it rises into place; closing runs
    // the same backwards, and the poll at closeEnd hides it.
    void animate(bool opening);
    static double panelEaseReversed(double x);
    // Starts closing: inline edits end, input stops, the owner hears of it.
    void close();
    // Shows the loaded preset in its bank, search and filters cleared.
    void revealLoaded();
    void focusSearch();
    // Cancels an open inline rename.
    void endInlineEdits();
    // Opens the inline editor over a row of the tree or of the list (which
    // first scrolls it into view); its Enter queues the rename for the
    // next poll.
    void beginInlineEdit(zr::ZRListView& view, const zr::ItemIndex& item);
    void beginInlineEdit(zr::ZRListViewVirtual& view, const zr::ItemIndex& item);
    // Remakes the tag chips and the details pane's toggles and editors.
    void rebuildChips();
    // Fills the details pane from the selection.
    void updateDetails();
    // Writes field editor i's value into every selected preset.
    void commitField(int i);
    void addTagFromSearch();
    // The context menus, built into the two item sources and shown at the
    // event's point.
    void listMenu(const zr::WidgetEvent& event);
    void bankMenu(const zr::WidgetEvent& event);
    zr::MenuItem* item(zr::MenuItemSource& source, const char* text, int n, bool enabled);
    void showMenu(zr::ZRWidget* widget, qk::Vec2T<int> point, zr::MenuItemSource& source);
    // Runs command n of the menus.
    void menuPick(int n);
    static constexpr int kFirstCommandId = 0x6D00, kLastCommandId = 0x70FF, kTagCommand = 256;
    // Loads the preset of a list row (nothing for a row without one).
    void load(const zr::ItemIndex& item);
    void reload(bool keepScroll = false);
    // Takes in another program's write of the folder without taking away
    // what the user is doing: the selection (by file, or program), the text
    // being typed in the details, a message still being read, the scroll.
    void reloadFromDisk();
    void refilter(bool keepScroll);
    // Reloads after an edit and shows its message, with word of a metadata
    // file that could not be saved.
    void afterChange(const std::string& message, int preset);
    // The same with these presets selected (the first scrolled to).
    void afterChange(const std::string& message, const std::vector<int>& presets);
    // Writes the metadata file after an edit of tags or fields; answers what
    // to add to the edit's message when it could not be saved (the edit
    // stays in memory and goes into the next write).
    std::string saveMetaEdit();
    // refilter(true) with the same presets selected again (not as the
    // user's selection).
    void refilterKeepSelection();
    // Selects the rows of these presets again (not as the user's selection).
    void reselect(const std::vector<int>& presets);
    void toggleTag(int tag);
    void toggleFavorite();
    void renameSelected();
    // Renames the preset and shows the outcome; false when refused.
    bool renamePreset(int preset, const std::string& name);
    // Selects the next (+1) or previous (-1) row holding a preset.
    void stepList(int step);
    // The bank tree's selection becomes the scope.
    void selectScope(int newScope);

    // Preset indices of the selected list rows in row order; empty slots
    // never count.
    std::vector<int> selectedPresets();
    // The files of the selected presets, found again after a move with
    // presetsOfFiles (those gone left out).
    std::vector<std::string> selectedFiles();
    std::vector<int> presetsOfFiles(const std::vector<std::string>& files) const;
    // The Delete key's and the menu's delete: the selected presets go to
    // the trash at once; where one cannot (a read-only folder, a file
    // system without a trash), it asks first as the DELETE button does.
    void deleteSelected();
    // The DELETE button's, once confirmed: to the trash, and for good
    // where there is none.
    void deleteConfirmed();
    // Ctrl+Z: the last delete's presets come back from the trash with their
    // metadata.
    void undoDelete();
    void copySelection(bool cut);
    // The presets the clip items name now; those gone since are left out.
    std::vector<int> resolve(const std::vector<ClipItem>& items) const;
    // The clipboard's presets where the renames and moves made since the
    // copy (by either program) took them; `gone` receives "<name> is no
    // longer there" of those deleted since.
    std::vector<int> clipboardPresets(std::string& gone) const;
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
    // Opens the dialog; the chosen path goes to onPath, and a system with no
    // file chooser says so in the status line.
    void openBankFileDialog(zr::FileDialog& dialog, std::function<void(const std::string&)> onPath);
    // What the file dialogs' answers run.
    void importFrom(const std::string& path);
    // Writes the bank of that path, refused when it is gone by now.
    void exportTo(const std::string& bankPath, std::string path);
    // Where EXPORT proposes to write a bank, its folder made.
    std::string exportDefaultPath(int bank) const;

    // Carries out a drop of presets or of a bank (see Dnd).
    void dropped(const PresetDragData& data, const zr::ItemIndex& target, PresetDropPosition position,
                 zr::ModifierKeys modifiers, bool onBankTree);

    // Search and chips on top, the bank tree, the list and the details in
    // columns, the buttons and the status line below.
    void layout();
    void layoutDetails(int row, float scale);
    bool onEvent(const zr::WidgetEvent& event) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    zr::ZRButton* button(const char* text, const char* tooltip, const char* cssClass);
    // The widget itself or one below it.
    static bool inside(const zr::ZRWidget* w, const zr::ZRWidget* ancestor);
    bool onKey(const zr::WidgetEvent& event);
    bool onButton(const zr::WidgetEvent& event);
    bool onChanged(const zr::WidgetEvent& event);
    void onContextMenu(const zr::WidgetEvent& event);
    // The panel's side of the drag gesture the two views start.
    bool onDrag(const zr::WidgetEvent& event);
    void startDrag(zr::ZRWidget& view, zr::ItemSelectionSource& selection);
    std::pair<zr::ItemIndex, PresetDropPosition> dropPlace(const zr::WidgetEvent& event, bool tree);
    void markDropTarget(bool tree, const zr::DragDropInsertIndex& target);
    int bankOfRow(const zr::ItemIndex& index) const;
    void dropPresets(const std::vector<int>& presets, int bank, int slot, bool anywhere, bool move);
    bool pollRenames();
    void updateBankButtons();
    // The tree's expansion by bank path, taken before and put back after a
    // reload renumbers the banks.
    void rememberExpansion();
    void restoreExpansion();
    void selectRow(int row, zr::ItemSelectReason reason, bool add);
    // Scrolls the list so that its row r shows.
    void scrollToRow(int r);
    // Puts the inline editor over a row showing what it renames.
    void openInlineField(const zr::ZRListRow* row, bool banks, int target, const std::string& name);
    void clearFilters();
    // Unhooks a menu that may still fade out from the item sources.
    void releaseMenu();
    zr::WidgetSafePtrT<StripMenu> lastMenu_;
    bool isBank(int n) const;
    int userBank() const;
    int newBankParent() const;
    std::string bankExt() const;

    // What the inline editor renames: a bank (true) or a preset, by index.
    bool inlineForBanks_ = false;
    int inlineTarget_ = -1;
    // Set while the panel itself changes the tree, whose selection events
    // then are not the user's choice of scope.
    bool syncingTree_ = false;
    // When the status line's message was shown; a summary of the list counts
    // as none.
    static constexpr double kNoMessage = -1.0e9;
    double messageShownAt_ = kNoMessage;
    // Said once: the folder's file system cannot tell a remade file.
    bool toldRemadeFiles_ = false;
    // The preset of each row as the rows were built, by program or file:
    // what a reload from disk selects again.
    std::vector<ClipItem> rowPresets_;
    // The library's word on a metadata file it could not use, once told,
    // and the line that told it.
    std::string metaProblemTold_;
    std::string metaProblemSaid_;
    // What the last delete moved to the trash, by the library's stamps.
    std::vector<std::string> lastTrashed_;
    // The selected presets to the trash, and, with `forGoodToo`, for good
    // those that no trash can take; the outcome in the status line.
    void deletePresets(bool forGoodToo);
    // The library's moves known when the clipboard was filled.
    std::set<std::string, std::less<>> clipboardMovesSeen_;
    // The details editor being typed in, and its text: -1 for none.
    struct Typing {
        int field = -1;
        std::string text;
        int caret = 0;
        bool naming = false;
        std::string name;
    };
    Typing typingNow();
    void resumeTyping(const Typing& typing);
};

} // namespace zra
