/*
 * Produces what each cell of the tree shows: text for the five columns, flags, images and the CSS
 * class of the row icon. Values start from nodeOf, so an index of another source yields an empty
 * or default result. The drive kind in info.reserved is tested before isDir, which lets a drive
 * look different from a plain folder. createItemWidget and restampRowIcon both end in
 * stampIconClass, where the hook goes first and the built-in class follows.
 */
#include "file_browser/file_name_order.h"
#include "file_browser/zr_item_source_file_browser.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/model/item_source_viewer.h"
#include "zr/tree/zr_tree_view.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <limits>
#include <utility>

namespace zr {

namespace {

using Node = ItemNodeFileBrowser;

constexpr uint8_t kNetworkDrive = 4;

// Kind 4 lies inside this range, so callers test for the network drive first.
bool isDriveKind(uint8_t kind) {
    return kind >= 1 && kind <= 5;
}

qk::ImmutableString sizeText(const Node& node) {
    // onTransferComplete gives folders the largest value as their size, so that shows as blank
    // here, as does an empty file.
    if (node.info.size == 0 || node.info.size == std::numeric_limits<uint64_t>::max()) return {};
    return ItemSourceFileBrowser::formatBytes(node.info.size);
}

const char* defaultIconClass(const Node* node, bool expanded) {
    if (node == nullptr) return "fb-icon";
    const uint8_t drive = uint8_t(node->info.reserved);
    if (drive == kNetworkDrive) return "fb-icon drive network";
    if (isDriveKind(drive)) return "fb-icon drive";
    if (node->isDir()) return expanded ? "fb-icon folder open" : "fb-icon folder closed";
    return "fb-icon file";
}

} // namespace

// The remainder decides the rounding: 1535 bytes leave 511 and give "1 KB", 1536 leave 512 and
// give "2 KB", and anything under 512 gives "0 KB".
qk::ImmutableString ItemSourceFileBrowser::formatBytes(uint64_t bytes) {
    char text[32];
    // Rounded to whole kilobytes without going through floating point.
    const uint64_t kb = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    std::snprintf(text, sizeof text, "%ju KB", uintmax_t(kb));
    return qk::ImmutableString(text);
}

qk::ImmutableString ItemSourceFileBrowser::formatTime(int64_t seconds) {
    const time_t t = time_t(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return {};
    char text[81];
    // strftime returns 0 when the text does not fit, which makes an empty string and, in getValue,
    // an empty cell.
    const size_t n = std::strftime(text, sizeof text, "%x %R", &local);
    return qk::ImmutableString(std::string_view(text, n));
}

ZRValue ItemSourceFileBrowser::getValue(const ItemIndex& index, int column) {
    const Node* node = nodeOf(index);
    if (node == nullptr) return {};
    switch (column) {
    case 0:
        // A display name wins over the file name, which is why a rename has to clear it.
        return ZRValue(qk::ImmutableString(node->displayName.empty() ? node->name : node->displayName));
    case 1:
        if (node->isDir()) return {};
        return ZRValue(qk::ImmutableString(fileNameExtension(node->name.view())));
    case 2: {
        qk::ImmutableString text = sizeText(*node);
        return text.empty() ? ZRValue() : ZRValue(std::move(text));
    }
    case 3:
    case 4: {
        qk::ImmutableString text = formatTime(column == 3 ? node->info.modified : node->info.created);
        return text.empty() ? ZRValue() : ZRValue(std::move(text));
    }
    default:
        return {};
    }
}

void ItemSourceFileBrowser::getColumnParams(int column, ColumnParameters& params) {
    static const char* const kNames[] = {"Name", "Ext", "Size", "Modified", "Created"};
    if (column < 0 || column >= 5) return;
    params.name = qk::ImmutableString(kNames[column]);
    // Only the name can be edited, matching setValue, which refuses every other column.
    params.setReadOnly(column != 0);
}

uint32_t ItemSourceFileBrowser::getFlags(const ItemIndex& index) {
    const Node* node = nodeOf(index);
    if (node == nullptr || !node->isDir()) return 0;
    uint32_t flags = ItemFlags::MayHaveChildren;
    // A folder not yet listed is unknown unless a peek found it empty; after that only
    // MayHaveChildren is left.
    if ((node->state & (Node::kNotLoaded | Node::kLoading)) != 0 && (node->state & Node::kPeekEmpty) == 0)
        flags |= ItemFlags::ChildrenUnknown;
    return flags;
}

ZRID ItemSourceFileBrowser::getImage(const ItemIndex& index, int column) {
    const Node* node = nodeOf(index);
    if (node == nullptr || column != 0) return 0;
    const uint8_t drive = uint8_t(node->info.reserved);
    if (drive == kNetworkDrive) return kImageNetworkDrive;
    if (isDriveKind(drive)) return kImageDrive;
    return node->isDir() ? kImageFolder : kImageFile;
}

ZRWidget* ItemSourceFileBrowser::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                  ItemSourceViewer* viewer, int& columnSpan) {
    if (column == 1) {
        // A widget of another type gives null here, and a new label takes its place.
        auto* label = typedCast<ZRLabel>(reuse);
        if (label == nullptr) label = new ZRLabel();
        label->setSqueezable(true);
        label->setTextAlign(TextAlign::Right);
        label->setText(getString(index, 1));
        return label;
    }
    ZRWidget* widget = ItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
    if (column == 0 && widget != nullptr) {
        if (ZRIcon* icon = findIconImage(widget)) {
            const Node* node = nodeOf(index);
            // Without a tree as viewer nothing counts as expanded, so the built-in class for a
            // folder is the closed one.
            auto* tree = viewer != nullptr ? typedCast<ZRTreeView>(viewer->getViewerWidget()) : nullptr;
            const bool expanded =
                node != nullptr && node->isDir() && tree != nullptr && tree->isIndexExpanded(index);
            stampIconClass(icon, index, expanded);
        }
    }
    return widget;
}

ZRIcon* ItemSourceFileBrowser::findIconImage(ZRWidget* widget) {
    if (widget == nullptr) return nullptr;
    if (auto* icon = typedCast<ZRIcon>(widget)) return icon;
    // Depth first, so the first icon in child order is taken, however deep it sits.
    for (ZRWidget* c = widget->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (ZRIcon* icon = findIconImage(c)) return icon;
    return nullptr;
}

void ItemSourceFileBrowser::stampIconClass(ZRIcon* icon, const ItemIndex& index, bool expanded) {
    if (icon == nullptr) return;
    const Node* node = nodeOf(index);
    if (iconClassHook != nullptr && node != nullptr) {
        // Emptied before each call, so a hook that writes nothing leads to the built-in class and
        // not to the one set for the previous node.
        iconScratch = {};
        iconClassHook(iconClassHookData, node, expanded, iconScratch);
        if (!iconScratch.empty()) {
            icon->setCSSClassString(iconScratch);
            return;
        }
    }
    icon->setCSSClassString(qk::ImmutableString(defaultIconClass(node, expanded)));
}

void ItemSourceFileBrowser::restampRowIcon(ZRWidget* row, const ItemIndex& index, bool expanded) {
    // A row without an icon passes null, which stampIconClass ignores.
    stampIconClass(findIconImage(row), index, expanded);
}

} // namespace zr
