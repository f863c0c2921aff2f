#pragma once

#include "zr/file/zr_id.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/inflate_info.h"

#include <string_view>

namespace zr {

class Logger;
class MenuItem;
class MenuItemSource;
class StringItem;
class StringItemSource;
class ZRBaseWindow;
class ZRWidget;
struct ScrollAxisOptions;

// Builds live widgets from resource text. Every node named like a registered
// widget class becomes a widget of that class inside the widget its parent
// node made, and reads its own keywords in onInflate; other nodes are
// keywords and create nothing. One reader serves the process
// (ZRSystem::getWidgetsReader); it keeps no state between calls.
class WidgetsReader {
public:
    using Callback = InflateInfo::Callback;

    WidgetsReader() = default;
    WidgetsReader(const WidgetsReader&) = delete;
    WidgetsReader& operator=(const WidgetsReader&) = delete;
    virtual ~WidgetsReader() = default;

    // Reads the text and creates its top-level widgets inside widget. False
    // when the file cannot be read or there is no widget to fill.
    bool loadFile(ZRWidget* widget, std::string_view path);
    bool loadStringData(ZRWidget* widget, std::string_view text);
    // Creates the widgets of node's children inside widget and answers the
    // first one. The callback hears of widget first, then of every widget
    // made, always with a null registry entry.
    ZRWidget* loadNodeTree(ZRWidget* widget, ZRNode* node, const Callback* callback = nullptr);
    // The widget of node itself (with its subtree), or null.
    ZRWidget* loadNode(ZRWidget* widget, ZRNode* node, const Callback* callback = nullptr);
    // Null, silently, for a node that names no registered class.
    virtual ZRWidget* createWidget(ZRWidget* parent, ZRNode* node, const Callback* callback);
    // Applies node's "WindowInfo" block: title, size and position in design
    // units (centred in the available area without a position), kept
    // inside that area. Pairs of another shape are left alone.
    virtual void readWindowInfo(ZRBaseWindow* window, ZRNode* node);

    // The scrolling keys of one axis; absent or unknown ones leave their
    // field as it is.
    static void readScrollAxisOptions(const InflateInfo& info, ZRNode* node, ScrollAxisOptions& options);
    // One item with its "item" sub-items, added to source or else to the
    // parent item; null (nothing kept) when neither takes it.
    static StringItem* readStringItem(const InflateInfo& info, ZRNode* node, StringItemSource* source,
                                      StringItem* parent);
    // The same for a menu row, whose sub-items sit under "submenu".
    static MenuItem* readMenuItem(const InflateInfo& info, ZRNode* node, MenuItemSource* source, MenuItem* parent);

    static ZRID getIDFromNode(ZRID fallback, ZRNode* node, Logger* logger) {
        return zr::getIDFromNode(fallback, node, logger);
    }
    // The keyword at path (references followed) as a value of E; the
    // fallback for a missing node, an empty text or a word E does not know.
    // Without a logger reference problems go unreported.
    template <HasEnumInfo E> static E getValueEnum(ZRNode* node, std::string_view path, E fallback, Logger* logger) {
        const int i = enumTableOf<E>().indexFromKeyword(keywordAt(node, path, logger).view());
        return i >= 0 ? E(EnumInfoDef<E>::kInfo[i].value) : fallback;
    }

private:
    // The value at path as text, or an empty text.
    static qk::ImmutableString keywordAt(ZRNode* node, std::string_view path, Logger* logger);
    bool loadRoot(ZRWidget* widget, ZRNode& root);
    // The widgets of node's children inside widget; a window's own
    // information is read at the top of a load.
    void createChildren(ZRWidget* widget, ZRNode* node, const Callback* callback, ZRWidget** first,
                        bool windowInfo);
};

} // namespace zr
