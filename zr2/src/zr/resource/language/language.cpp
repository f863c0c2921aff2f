#include "zr/resource/language/language.h"

#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

Language& Language::instance() {
    static Language language;
    return language;
}

Language::~Language() { clear(); }

void Language::Table::deleteContent(void* content) { delete static_cast<qk::ImmutableString*>(content); }

bool Language::load(std::string_view path, Logger& logger) {
    ZRNode root;
    if (!root.readFile(path, NodeReadFlags::None, logger)) return false;
    addStringsFromNode(root);
    return true;
}

bool Language::loadFromString(std::string_view text, Logger& logger) {
    ZRNode root;
    if (!root.readStringData(text, NodeReadFlags::None, logger)) return false;
    addStringsFromNode(root);
    return true;
}

void Language::addStringsFromNode(ZRNode& node) {
    for (ZRNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ZRID id = resourceId(child->getName());
        delete static_cast<qk::ImmutableString*>(table.remove(id));
        auto* text = new qk::ImmutableString(child->getValue().getString());
        if (!table.add(id, text)) delete text;
    }
}

qk::ImmutableString Language::getString(ZRID id) const {
    return getString(id, qk::ImmutableString::borrowStatic(kMissing));
}

qk::ImmutableString Language::getString(ZRID id, const qk::ImmutableString& fallback) const {
    auto* text = static_cast<qk::ImmutableString*>(table.get(id));
    return text != nullptr ? *text : fallback;
}

bool Language::hasString(ZRID id) const { return table.get(id) != nullptr; }

void Language::clear() { table.deleteAll(); }

void Language::finalize() {
    clear();
    ++finalizations;
}

} // namespace zr
