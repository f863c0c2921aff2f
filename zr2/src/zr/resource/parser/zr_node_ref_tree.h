#pragma once

#include "qk/container/link_list.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/zr_node.h"

#include <string_view>

namespace zr {

class Logger;
class ZRNodeRefTree;

// Told after a value of a reference tree changed.
class RefTreeListener : public qk::Link {
public:
    virtual ~RefTreeListener() = default;
    virtual void onRefTreeChanged(ZRNodeRefTree* tree, std::string_view path) = 0;
};

// A named tree that node values refer into as "@name>path". References also
// start at the referring node's tree root ("@>path"), the node itself
// ("@.>path") or its parent ("@..>path"); chains are followed and loops cut.
// The same class resolves "@if" / "@else" blocks. UI thread only.
class ZRNodeRefTree : public qk::Link {
public:
    struct ProcState {
        qk::LinkList trees;
        ZRValue nullValue;
        int passCounter = 0;
    };

    explicit ZRNodeRefTree(std::string_view name);
    ~ZRNodeRefTree();
    ZRNodeRefTree(const ZRNodeRefTree&) = delete;
    ZRNodeRefTree& operator=(const ZRNodeRefTree&) = delete;

    ZRNode& getRoot() { return root; }
    const qk::ImmutableString& getName() const { return name; }
    ZRID getNameId() const { return nameId; }

    // The value at path, reference followed; the shared Null value (and an
    // error) when there is no node.
    ZRValue& getValue(std::string_view path, Logger& logger = systemLogger());
    // Resolves a reference text as if a node held it.
    static ZRValue& getValueFromTree(std::string_view request, Logger& logger = systemLogger());
    // Where a chain of references from node ends; node itself when its value
    // is no reference or a step cannot be resolved.
    static ZRNode* followNodeRef(ZRNode* node, Logger& logger);

    void setValue(std::string_view path, const ZRValue& value);
    void invokeChangeListenersInternal(std::string_view path);
    void addListener(RefTreeListener* listener) { listeners.addLast(listener); }
    void removeListener(RefTreeListener* listener) { listeners.remove(listener); }

    static ZRNodeRefTree* getRefTree(std::string_view name);
    static void resolveConditions(ZRNode* node, Logger& logger = systemLogger());
    static ProcState& procState();

private:
    ZRNode root;
    qk::ImmutableString name;
    ZRID nameId;
    qk::LinkList listeners;
};

} // namespace zr
