#pragma once

#include "qk/container/link_list.h"
#include "qk/memory/temp_buffer.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/object/typed_object.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/parser_position.h"
#include "zr/runtime/log_msg.h"

#include <optional>
#include <string_view>

namespace zr {

class Logger;

// The system's logger: where resource problems go when a caller names none.
Logger& systemLogger();

enum class NodeReadFlags : int {
    None = 0,
    // Keep the node's children and add the new top-level nodes after them.
    Append = 1,
};

// One node of a resource tree: a name, an optional value, ordered children
// and the source position it was read from. Readers build an unnamed root and
// read into it, so the top-level lines become the root's children. Paths are
// names joined by '>', with '.' and '..' steps; several children may share a
// name and lookups take the first.
class ZRNode : public TypedObject, public qk::Link {
    ZR_TYPED_OBJECT(ZRNode, TypedObject)

public:
    enum MissPolicy : int {
        ReturnNull = 0,
        // A missing step is made as a new last child without value.
        Create = 1,
    };

    ZRNode() = default;
    ZRNode(const ZRNode&) = delete;
    ZRNode& operator=(const ZRNode&) = delete;
    ~ZRNode() override;

    // A heap node owning a copy of name.
    static ZRNode* create(std::string_view name);

    // Drops the name and every child; the value stays.
    void clear();
    void deleteChildren();
    int getDepth() const;

    std::string_view getName() const { return name != nullptr ? std::string_view(name, nameLength) : std::string_view(); }
    void setName(std::string_view text);
    ZRValue& getValue() { return value; }
    const ZRValue& getValue() const { return value; }
    const ParserPosition& getPosition() const { return position; }
    void setPosition(const ParserPosition& where) { position = where; }
    ZRNode* getParent() const { return parent; }
    ZRNode* getFirstChild() const { return static_cast<ZRNode*>(children.getHead()); }
    ZRNode* getLastChild() const { return static_cast<ZRNode*>(children.getTail()); }
    ZRNode* getNextSibling() const { return static_cast<ZRNode*>(getNext()); }
    int getChildCount() const { return children.getCount(); }
    // Appends child (taking it out of its old parent first).
    void addChild(ZRNode* child);
    // Puts child just before `before`, one of this node's children.
    void insertChildBefore(ZRNode* child, ZRNode* before);
    // Takes child out without deleting it.
    void removeChild(ZRNode* child);

    // Reading replaces the children unless flags has Append; conditions are
    // resolved after a successful read. False when the file cannot be opened.
    bool readFile(std::string_view path, NodeReadFlags flags, Logger& logger = systemLogger());
    bool readStringData(std::string_view text, NodeReadFlags flags, Logger& logger = systemLogger());
    // Writes the children (not this node) one per line; values other than
    // text and numbers are left out.
    bool writeFile(std::string_view path) const { return writeFile(path, "\n"); }
    bool writeFile(std::string_view path, std::string_view lineBreak) const;
    bool writeString(qk::ImmutableString& out) const { return writeString(out, "\n"); }
    bool writeString(qk::ImmutableString& out, std::string_view lineBreak) const;

    ZRNode* getNode(std::string_view path, MissPolicy policy = ReturnNull);
    ZRNode* getNodeInternal(std::string_view childName) const;
    // The path from its first '>' on, or an empty view at its end.
    static std::string_view getNextNodeSeparator(std::string_view path);
    ZRNode* getNodeFollowRef(std::string_view path, MissPolicy policy = ReturnNull);
    ZRNode* getNodeFollowRef(std::string_view path, Logger& logger, MissPolicy policy = ReturnNull);
    // The value of the node this one refers to, or its own.
    ZRValue& getValueFollowRef(Logger& logger);

    // Typed getters: the node at path, its reference followed, its value
    // converted; the default when there is no node. Without a logger the
    // system's logger hears about failed references.
    int getValueInt(std::string_view path, int fallback, Logger& logger = systemLogger());
    std::optional<int> getOptValueInt(std::string_view path, std::optional<int> fallback,
                                      Logger& logger = systemLogger());
    bool getValueBool(std::string_view path, bool fallback, Logger& logger = systemLogger());
    float getValueFloat(std::string_view path, float fallback, Logger& logger = systemLogger());
    std::optional<float> getOptValueFloat(std::string_view path, std::optional<float> fallback,
                                          Logger& logger = systemLogger());
    double getValueDouble(std::string_view path, double fallback, Logger& logger = systemLogger());
    std::optional<double> getOptValueDouble(std::string_view path, std::optional<double> fallback,
                                            Logger& logger = systemLogger());
    ZRID getValueId(std::string_view path, ZRID fallback, Logger& logger = systemLogger());
    // Text; a value "@key" without '>' is looked up in the language table.
    qk::ImmutableString getValueString(std::string_view path, const qk::ImmutableString& fallback = {},
                                       Logger& logger = systemLogger());
    // Text without language look-up; the empty path gives the default.
    qk::ImmutableString getValueStringRaw(std::string_view path, const qk::ImmutableString& fallback = {},
                                          Logger& logger = systemLogger());

    void logNodeToken(Logger& logger, LogLevel level, const qk::ImmutableString& text) const;
    void logNodeValue(Logger& logger, LogLevel level, const qk::ImmutableString& text) const;

    // Appends deep copies of source's children. False when a reference loop
    // stops the copy; the copies made so far stay.
    bool cloneChildren(ZRNode* source, Logger& logger, bool followRefs);

    // Set by reference resolution to the last pass that reached the node.
    int passMarker = 0;

private:
    ZRValue* findValue(std::string_view path, Logger& logger);

    ParserPosition position;
    char* name = nullptr;
    size_t nameLength = 0;
    ZRNode* parent = nullptr;
    qk::LinkList children;
    ZRValue value;
    bool cloning = false;
};

// Appends the children of node at the given depth, one line each.
void write_node_recursive(const ZRNode* node, qk::TempBuffer& out, int depth, std::string_view lineBreak);

} // namespace zr
