/*
 * Answers a completion request in three steps: bring the tree up to date, find out where the caret
 * stands, and collect items for that place. getPosInfo classifies the caret as in a comment, on a
 * widget or on a property node. findProperty then ties a property node to its description by
 * climbing to the nearest widget, and the add methods turn descriptions, enum keywords, fonts or
 * widget classes into items. Nothing is cached here, so each request reads the document as it is.
 */
#include "resource_editor/resource_completion_provider.h"

#include "resource_editor/resource_editor_data.h"
#include "resource_editor/window_source_editor.h"
#include "zr/model/item_source.h"
#include "zr/model/item_source_font_list.h"
#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/widget_registry.h"

#include <algorithm>
#include <string>

namespace zr {

namespace {

CompletionItem makeItem(std::string_view label, std::string_view detail, CompletionItemKind kind) {
    CompletionItem item;
    item.label = qk::ImmutableString(label);
    item.detail = qk::ImmutableString(detail);
    item.kind = kind;
    return item;
}

qk::ImmutableString quotedText(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return qk::ImmutableString(quoted);
}

// The keyword an array's elements are written with.
std::string_view itemKeyword(const PropertyBase& array) {
    // Arrays that name no keyword of their own use "item".
    return array.itemName.empty() ? std::string_view("item") : array.itemName.view();
}

} // namespace

ResourceCompletionProvider::ResourceCompletionProvider(ResourceEditorData& doc) : document(doc) {}

std::string_view ResourceCompletionProvider::kindName(PropertyKind kind) {
    static constexpr std::string_view kNames[] = {"void",  "id",   "string", "bool",  "float",
                                                  "int",   "color", "enum",  "flags", "multi"};
    // The kind's value is the index, so the table must follow the order of PropertyKind. A kind
    // past its end gives an empty name.
    const auto i = size_t(kind);
    return i < std::size(kNames) ? kNames[i] : std::string_view();
}

int ResourceCompletionProvider::lineNrAt(int offset) const {
    const std::string_view text = document.getSource().view();
    const size_t end = size_t(std::clamp(offset, 0, int(text.size())));
    return int(std::count(text.begin(), text.begin() + ptrdiff_t(end), '\n'));
}

ResourceCompletionProvider::PosInfo ResourceCompletionProvider::getPosInfo(int offset) const {
    PosInfo info;
    const std::vector<int>& comments = document.getCommentLines();
    // The list of comment lines counts from 1 and lineNrAt from 0, hence the added one. The binary
    // search relies on the list being sorted.
    info.inComment = std::binary_search(comments.begin(), comments.end(), lineNrAt(offset) + 1);
    if (info.inComment) return info;
    info.node = document.findClosestNodeFromGlobalOffset(offset);
    if (info.node == nullptr) return info;
    info.widget = document.getWidgetFromNode(info.node);
    if (info.widget != nullptr) info.widgetNode = info.node;
    const ParserPosition& p = info.node->getPosition();
    // Both ends count: a value at offset 10 with length 3 takes carets 10 to 13, so one just
    // behind its last character still completes the value.
    info.inValue = p.valueOffset <= offset && offset <= p.valueOffset + p.valueLength;
    if (info.inValue) {
        info.onLine = true;
        // A widget's value is no property value, so only onLine stays set for it.
        info.inValue = info.widget == nullptr;
        return info;
    }
    const std::string_view text = document.getSource().view();
    // The text between the end of the name and the caret decides: without a line break in it, the
    // caret is still on the node's line. A caret inside the name gives an empty span and counts as
    // on the line.
    const int from = std::clamp(p.nameOffset + p.nameLength, 0, int(text.size()));
    const int to = std::clamp(offset, from, int(text.size()));
    info.onLine = text.substr(size_t(from), size_t(to - from)).find_first_of("\r\n") == std::string_view::npos;
    return info;
}

const PropertyBase* ResourceCompletionProvider::findProperty(ZRNode* node, ZRWidget* widget) const {
    return ResourceEditorData::findProperty(widget, node->getName());
}

const PropertyBase* ResourceCompletionProvider::findProperty(ZRNode* node, bool& isArray) const {
    isArray = false;
    ZRNode* parent = node->getParent();
    if (parent == nullptr) return nullptr;
    const PropertyBase* found = nullptr;
    if (ZRWidget* widget = document.getWidgetFromNode(parent)) {
        found = findProperty(node, widget);
    } else {
        // The parent is resolved first, so the recursion climbs until a widget is found or the
        // chain breaks. An array's own line reports isArray as true, one of its elements as false.
        // That difference lets a child of an element pass the element test below and be looked up
        // among the parts of the composite.
        bool parentIsArray = false;
        const PropertyBase* outer = findProperty(parent, parentIsArray);
        if (outer == nullptr) return nullptr;
        // An element of an array names the array again.
        if (outer->isArray && parentIsArray) return node->getName() == itemKeyword(*outer) ? outer : nullptr;
        const auto* composite = typedCast<MultiPropertyBase>(outer);
        if (outer->kind != PropertyKind::Multi || composite == nullptr) return nullptr;
        const PropertyList* subs = composite->getSubProps();
        found = subs != nullptr ? subs->getProp(node->getName()) : nullptr;
    }
    if (found != nullptr) isArray = found->isArray;
    return found;
}

// ---- Item builders -------------------------------------------------------------------

void ResourceCompletionProvider::addProperties(CompletionList& list, ZRWidget* widget, const PosInfo& info) const {
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
    // The list may already hold items, so only those added from here on get the colon below.
    const size_t first = list.items.size();
    for (const InflateTargetBase* target : props.inflateTargets)
        list.items.push_back(makeItem(target->resourceName, "target", CompletionItemKind::Field));
    for (int i = 0; i < props.ownProps.count(); ++i) {
        const PropertyBase* p = props.ownProps.get(i);
        if (p != nullptr) list.items.push_back(makeItem(p->keyword.view(), kindName(p->kind), CompletionItemKind::Property));
    }
    // On the widget's own line the property is written inline, after a colon.
    if (!info.onLine) return;
    // The label stays plain and only the inserted text changes: "width" is shown and "width:" is
    // inserted.
    for (size_t i = first; i < list.items.size(); ++i)
        list.items[i].insertText = qk::ImmutableString(list.items[i].label.toString() + ":");
}

void ResourceCompletionProvider::addPropertyValues(CompletionList& list, const PropertyBase* property,
                                                   const PosInfo& info, int position) const {
    switch (property->kind) {
    case PropertyKind::Enum:
    case PropertyKind::Flags: {
        const auto* enumProperty = typedCast<EnumPropertyBase>(property);
        const VirtualEnumInfoI* enumInfo = enumProperty != nullptr ? enumProperty->getEnumInfo() : nullptr;
        if (enumInfo == nullptr) return;
        const std::string_view text = document.getSource().view();
        // Gives the n characters before the position, or nothing when fewer are there, so the
        // comparisons below need no range checks.
        const auto before = [&](int n) {
            return position >= n && position <= int(text.size()) ? text.substr(size_t(position - n), size_t(n))
                                                                 : std::string_view();
        };
        // Quotes are added only when the value starts right after the colon or after one space.
        // With the word at "ce" in "align: ce", before(2) is ": " and the keyword comes quoted;
        // after an opening quote neither test holds, so none is doubled.
        const bool quoted = info.widget == nullptr && info.onLine && (before(1) == ":" || before(2) == ": ");
        for (int i = 0; i < enumInfo->count(); ++i) {
            CompletionItem item = makeItem(enumInfo->getKeywordFromIndex(i), "enum", CompletionItemKind::EnumMember);
            if (quoted) item.insertText = quotedText(item.label.view());
            list.items.push_back(std::move(item));
        }
        return;
    }
    case PropertyKind::Bool:
        list.items.push_back(makeItem("1", "true", CompletionItemKind::Value));
        list.items.push_back(makeItem("0", "false", CompletionItemKind::Value));
        return;
    case PropertyKind::String:
        // Other strings are free text and get no proposals.
        if ((property->hints & HintFontName) != 0)
            addFromItemSource(list, &document.getFontList(), CompletionItemKind::Reference, "font");
        return;
    default: return;
    }
}

void ResourceCompletionProvider::addSubProperties(CompletionList& list, const MultiPropertyBase* composite) {
    // A failed cast arrives here as null and adds nothing.
    const PropertyList* subs = composite != nullptr ? composite->getSubProps() : nullptr;
    if (subs == nullptr) return;
    for (int i = 0; i < subs->count(); ++i)
        if (const PropertyBase* p = subs->get(i))
            list.items.push_back(makeItem(p->keyword.view(), kindName(p->kind), CompletionItemKind::Property));
}

void ResourceCompletionProvider::addFromItemSource(CompletionList& list, ItemSource* source, CompletionItemKind kind,
                                                   const char* detail) {
    if (source == nullptr) return;
    for (ItemIndex i = source->getIndexFirstChild(source->getRootIndex()); i.isValid(); i = source->getIndexNext(i))
        list.items.push_back(makeItem(source->getValue(i, 0).getAsString().view(), detail, kind));
}

void ResourceCompletionProvider::addWidgetList(CompletionList& list) {
    for (const WidgetRegistryEntry& entry : WidgetRegistry::instance().getEntries())
        list.items.push_back(makeItem(entry.name, "widget", CompletionItemKind::Type));
}

// ---- Request ---------------------------------------------------------------------------

void ResourceCompletionProvider::provideCompletions(const CompletionRequest& request) {
    // Typing since the last parse: bring the tree up to the text first.
    if (WindowSourceEditor* pane = WindowSourceEditor::openFor(document)) pane->flushPendingRefresh();
    const int caret = int(request.caretOffset);
    const bool hasWord = request.wordStart >= 0 && request.wordEnd >= request.wordStart;
    // The node is looked up at the caret, but the check for a colon has to look back from the
    // start of the word being typed. Without a word both are the caret.
    const int position = hasWord ? int(request.wordStart) : caret;
    const PosInfo info = getPosInfo(caret);

    CompletionList list;
    if (!info.inComment && info.node != nullptr) {
        if (info.widget != nullptr) {
            addProperties(list, info.widget, info);
            // Below its own line a widget can hold child widgets as well as properties, so class
            // names join the list.
            if (!info.onLine) addWidgetList(list);
        } else {
            bool isArray = false;
            const PropertyBase* property = findProperty(info.node, isArray);
            if (property != nullptr && isArray) {
                // An array's line offers just the keyword of its elements; values and parts belong
                // to the elements themselves.
                list.items.push_back(makeItem(itemKeyword(*property), kindName(property->kind),
                                              CompletionItemKind::Property));
            } else {
                // For a composite this adds nothing, as its kind falls to the default case; its
                // parts come from addSubProperties.
                if (property != nullptr && info.inValue) addPropertyValues(list, property, info, position);
                const bool composite = property != nullptr && property->kind == PropertyKind::Multi;
                if (composite) addSubProperties(list, typedCast<MultiPropertyBase>(property));
                // A node directly under the root without a widget may be a class name still being
                // typed, so the classes are offered.
                if (!composite && info.node->getParent() == &document.getRoot()) addWidgetList(list);
            }
        }
    }
    // The callback runs before this method returns, and with an empty list too, so the requester
    // also learns that there is nothing to offer. Only a cancelled request gets no answer.
    if (request.callback && !request.token.isCancelled()) request.callback(std::move(list));
}

} // namespace zr
