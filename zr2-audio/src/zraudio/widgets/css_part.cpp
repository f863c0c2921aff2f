/*
 * Gives a part of a widget its own computed style through a CSS node whose parent is the owner's
 * node. init ties the part to an owner and takes a reference on its style context. Each call to
 * style first catches up with a changed context or owner table, then computes. releaseContext
 * returns the table and the reference, and runs on destruction and before each new init.
 */
#include "zraudio/widgets/css_part.h"

#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/zr_widget.h"

namespace zr::css {

CSSPart::~CSSPart() { releaseContext(); }

void CSSPart::releaseContext() {
    if (node.styleContext != nullptr) {
        // The table goes back first, since dropping the reference may end the context's life.
        node.styleContext->releaseNodeStyleTable(node);
        node.styleContext->release();
    }
    node = CSSNode();
    seenOwnerTable = nullptr;
    seenOwnerTableVersion = 0;
}

// A slot of 0 is free. A class already present is not added twice, and when all slots are taken
// the new one is dropped.
void CSSPart::addClass(std::string_view name) {
    if (name.empty()) return;
    const uint32_t id = makeZRID(name);
    uint32_t* slots = node.addedClasses();
    for (int i = 0; i < CSSNode::kClassSlots; ++i) {
        if (slots[i] == id) return;
        if (slots[i] != 0) continue;
        slots[i] = id;
        cssNodeTokensMutated(node.styleContext);
        return;
    }
}

void CSSPart::init(ZRWidget* newOwner, std::string_view typeName, std::string_view class1, std::string_view class2) {
    releaseContext();
    owner = newOwner;
    node.widget = newOwner;
    node.typeHash = typeName.empty() ? 0 : makeZRID(typeName);
    if (newOwner != nullptr) {
        node.parent = &newOwner->getCSSNode();
        node.styleContext = newOwner->getStyleContext();
        if (node.styleContext != nullptr) node.styleContext->addRef();
    }
    addClass(class1);
    addClass(class2);
}

const ComputedStyle* CSSPart::style(WidgetState state) {
    if (owner == nullptr) return nullptr;
    StyleContext* context = owner->getStyleContext();
    if (context != node.styleContext) {
        if (node.styleContext != nullptr) {
            node.styleContext->releaseNodeStyleTable(node);
            node.styleContext->release();
        }
        // The new context gets its own reference, and the cleared stamp and table make the style
        // count as out of date.
        node.styleContext = context;
        if (context != nullptr) context->addRef();
        node.validStamp = 0;
        seenOwnerTable = nullptr;
    }
    const StyleTable* ownerTable = owner->getCSSNode().styleTable;
    const uint32_t ownerVersion = ownerTable != nullptr ? ownerTable->version : 0;
    // Both are compared because a table can be replaced by another or change its version in place.
    if (ownerTable != seenOwnerTable || ownerVersion != seenOwnerTableVersion) {
        seenOwnerTable = ownerTable;
        seenOwnerTableVersion = ownerVersion;
        node.validStamp = 0;
    }
    if (context == nullptr) return nullptr;
    const ComputedStyle* parentStyle = ownerTable != nullptr ? ownerTable->getStyle(owner->getAutoState()) : nullptr;
    context->computeStyle(node, parentStyle);
    return node.styleTable != nullptr ? node.styleTable->getStyle(state) : nullptr;
}

} // namespace zr::css
