#pragma once

#include "completion/completion_provider.h"
#include "zr/resource/property/property_kind.h"

#include <string_view>

namespace zr {

class ItemSource;
class MultiPropertyBase;
class PropertyBase;
class ResourceEditorData;
class ZRNode;
class ZRWidget;

// Completions for resource text in the source pane, read from the
// document's tree and live widgets: class names where a widget may start,
// the properties and parts of the widget above the caret, and the values
// of enum, bool and font properties. Answers at once.
class ResourceCompletionProvider : public CompletionProvider {
public:
    // Where a caret offset stands in the document.
    struct PosInfo {
        ZRNode* node = nullptr;
        ZRWidget* widget = nullptr;
        ZRNode* widgetNode = nullptr;
        bool inComment = false;
        // Within the node's value; never for a widget node.
        bool inValue = false;
        // On the node's own line, after its name.
        bool onLine = false;
    };

    explicit ResourceCompletionProvider(ResourceEditorData& document);

    void provideCompletions(const CompletionRequest& request) override;

    PosInfo getPosInfo(int offset) const;
    // The property a node's line names, by its widget or composite parent.
    const PropertyBase* findProperty(ZRNode* node, bool& isArray) const;
    const PropertyBase* findProperty(ZRNode* node, ZRWidget* widget) const;
    // Zero-based line of an offset: the line breaks before it.
    int lineNrAt(int offset) const;
    static std::string_view kindName(PropertyKind kind);

    void addProperties(CompletionList& list, ZRWidget* widget, const PosInfo& info) const;
    void addPropertyValues(CompletionList& list, const PropertyBase* property, const PosInfo& info,
                           int position) const;
    static void addSubProperties(CompletionList& list, const MultiPropertyBase* composite);
    static void addFromItemSource(CompletionList& list, ItemSource* source, CompletionItemKind kind,
                                  const char* detail);
    // Every registered widget class, in registration order.
    static void addWidgetList(CompletionList& list);

private:
    ResourceEditorData& document;
};

} // namespace zr
