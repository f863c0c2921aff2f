#pragma once

#include "qk/string/folded_cache.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/widget_listener.h"
#include "zra/presets/confirm_click.h"
#include "zra/widgets/strip_menu_style.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr {
class MenuItemSource;
class WidgetEvent;
class ZRWidget;
} // namespace zr

namespace zra {

class PluginInstance;
class PresetField;
class StripMenu;

// The strip's preset selector: one index over the plug-in's factory programs
// (0 to F - 1) and the user preset files found on disk (F and up). It steps
// through them, follows the preset the instance reports as loaded (a host
// may load one), notices when the sound has been changed since the load,
// and opens a menu of every preset by folder. Not a widget; UI thread only.
class PresetBank {
public:
    // Installed by the editor root; a missing one is skipped.
    std::function<bool(unsigned)> keepFilter;       // keeps its value when a user preset loads
    std::function<bool(unsigned)> editIgnoreFilter; // never marks the preset edited
    std::function<void(const zr::WidgetEvent&)> saveAction;
    std::function<int(std::string_view)> order;     // sort rank of a user preset file
    std::function<void(const zr::WidgetEvent&)> browseAction;
    // Told of a user preset file that was stepped over, not loaded or not
    // deleted: "<path>: <what happened>, <reason>".
    std::function<void(const std::string& problem)> onProblem;
    // Told of a user preset file that DELETE removed, once the selection
    // moved on.
    std::function<void(const std::string& path)> onDeleted;

    const char* browseItemText = "Browse...";
    const char* extension = ".preset";
    const char* menuName = "preset-menu";
    int32_t firstItemId = 32256;
    int32_t menuRows = 24;
    const kvui::StripMenuStyle* menuStyle = nullptr;
    int32_t folderDepth = 0;
    bool openUpward = true;

    zr::WidgetSafePtrT<zr::ZRWidget> menuArea;
    PluginInstance* instance = nullptr;
    PresetField* field = nullptr;
    zr::ZRWidget* previous = nullptr;
    zr::ZRWidget* next = nullptr;
    zr::ZRWidget* save = nullptr;
    zr::ZRWidget* remove = nullptr;
    zr::ZRWidget* browse = nullptr;

    PresetBank();
    ~PresetBank();
    PresetBank(const PresetBank&) = delete;
    PresetBank& operator=(const PresetBank&) = delete;

    // The DELETE button's click arms it; a second one within a few seconds
    // deletes (deleteCurrent does at once).
    bool handleClick(const zr::WidgetEvent& event);
    // Loads preset `index` (wrapped into the list); a user preset that
    // cannot be loaded leaves the selection where it was and is told.
    void apply(int index);
    // PREVIOUS (-1) and NEXT (+1): the nearest preset that way that loads,
    // each file stepped over told; every preset is tried at most once.
    void step(int direction);
    void deleteCurrent();
    void scanUserPresets();
    void rescan();
    void refresh();
    void updateButtons();
    void followInstancePreset();
    void poll();
    bool isEdited() const;
    qk::ImmutableString presetName(int index) const;
    qk::ImmutableString presetBank(int index) const;
    void openMenu(zr::ZRWidget* widget);
    bool loadPath(std::string_view path);
    // A user preset file, or a folder of them, moved from `from` to `to` (a
    // rename in the browser): when it is or holds the loaded preset, the
    // selection moves with it and keeps its snapshot and changed mark.
    void followRename(std::string_view from, std::string_view to);
    int loadedEntry(qk::ImmutableString& path) const;

    static std::vector<qk::ImmutableString> subdirsOf(std::string_view path);
    // One listing of a folder: its files ending with `extension` (none for
    // an empty one) appended to `files`, and its folders (not hidden) to
    // `subs` when given, each sorted by bytes.
    static void listFolder(std::string_view path, std::string_view extension, std::vector<qk::ImmutableString>& files,
                           std::vector<qk::ImmutableString>* subs);
    static void splitUserName(std::string_view stem, std::string_view folderLabel, qk::ImmutableString& group,
                              qk::ImmutableString& name);

    int factoryCount() const;
    int total() const { return factoryCount() + int(userPaths.size()); }
    int current() const { return current_; }
    int loaded() const { return loaded_; }
    bool edited() const { return edited_; }
    const std::vector<qk::ImmutableString>& userPathList() const { return userPaths; }
    const std::vector<qk::ImmutableString>& userNameList() const { return userNames; }
    const std::vector<qk::ImmutableString>& userGroupList() const { return userGroups; }

private:
    void scanFolder(std::string_view path, const std::string& label, int level);
    // Sorts userPaths[first..] into the strip's order and names them.
    void addFiles(std::string_view label, size_t first);
    void takeSnapshot();
    int wrapped(int index) const;
    // Loads row k of the list; false, with the instance as it was, when it
    // does not load (for a user preset with the reason).
    bool loadRow(int k, std::string& reason);
    void tell(std::string_view path, const char* what, const std::string& reason) const;
    // The user preset file of row k; empty for any other row.
    qk::ImmutableString userPathOf(int k) const;
    void showNoPreset();
    // The selection in the instance's editor state, written whenever it
    // changes; read back when the instance's state was loaded from outside
    // (a restart, a host), keeping the snapshot and so the changed mark.
    void storeState();
    void restoreState();
    // Unhooks the last menu chain (it may still be fading out) from the
    // item sources before they go.
    void releaseMenuSources();
    void requestDelete();
    // Deletes a user preset file; false with the reason in `why`.
    bool deleteUserFile(std::string_view path, std::string& why) const;
    // The file of the selected user preset; empty for a factory program or
    // none.
    qk::ImmutableString currentUserPath() const;

    std::vector<qk::ImmutableString> userPaths;
    // The natural keys of names beyond ASCII, made once for every scan.
    qk::unicode::FoldedCache nameKeys;
    std::vector<qk::ImmutableString> userNames;
    std::vector<qk::ImmutableString> userGroups;
    std::vector<std::unique_ptr<zr::MenuItemSource>> menuSources;
    zr::WidgetSafePtrT<StripMenu> lastMenu;
    std::vector<float> snapshot;
    int32_t current_ = 0;
    int32_t loaded_ = -1;
    bool edited_ = false;
    int32_t seenStateLoads = -1; // the instance's editor-state loads last read
    // DELETE's arming holds for the preset it was armed on.
    ConfirmClick deleteConfirm;
    qk::ImmutableString armedPath;
};

// Stable sort of paths[first..] by the rank that order gives (0 without one),
// then by file name in natural order (keys of names beyond ASCII kept in
// `keys`).
void sortUserFolder(std::vector<qk::ImmutableString>& paths, size_t first,
                    const std::function<int(std::string_view)>& order, qk::unicode::FoldedCache& keys);

} // namespace zra
