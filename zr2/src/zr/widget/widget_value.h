#pragma once

#include "qk/container/link_list.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"
#include "zr/object/zr_value.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zr {

class ValueGroup;
class WidgetValue;
class ZRWidget;

// A widget's link to a shared value; the widget's connector holds it.
class WidgetValueConnection : public qk::Link {
public:
    WidgetValueConnection() = default;
    WidgetValueConnection(WidgetValueConnection&&) noexcept : qk::Link() {}
    WidgetValueConnection& operator=(WidgetValueConnection&&) noexcept {
        disconnect();
        return *this;
    }
    ~WidgetValueConnection() { disconnect(); }

    // Joins value and hands its content to widget.
    void connect(WidgetValue* target, ZRWidget* owner);
    void disconnect();
    void syncFromWidget(ZRWidget* source) const;

    WidgetValue* value = nullptr;
    ZRWidget* widget = nullptr;
};

// Told whenever a value of a group changes.
class ValueGroupListener : public qk::Link {
public:
    virtual ~ValueGroupListener() = default;
    virtual void onValueChanged(ValueGroup* group, const WidgetValue* value) = 0;
};

// A named value that several widgets show and edit together.
class WidgetValue {
public:
    WidgetValue(ZRID name, ValueGroup* group, ZRValue::Type type);
    WidgetValue(const WidgetValue&) = delete;
    WidgetValue& operator=(const WidgetValue&) = delete;
    ~WidgetValue();

    bool setInt(int v);
    bool setDouble(double v);
    bool setText(const qk::ImmutableString& text);
    void setFromWidget(ZRWidget* source);
    bool syncToWidget(ZRWidget* widget);
    bool syncToWidgets(ZRWidget* exclude);

    ZRID getName() const { return name; }
    const ZRValue& getValue() const { return value; }
    ValueGroup* getGroup() const { return group; }
    int getConnectionCount() const { return connections.getCount(); }

private:
    friend class WidgetValueConnection;
    ZRID name;
    ZRValue value;
    ValueGroup* group;
    qk::LinkList connections;
    bool syncing = false;
};

// Named values keyed by name, with listeners told of every change.
class ValueGroup {
public:
    ValueGroup() = default;
    ValueGroup(ValueGroup&&) noexcept {}
    ValueGroup& operator=(ValueGroup&&) noexcept {
        reset();
        return *this;
    }
    ~ValueGroup() { reset(); }

    WidgetValue* findValue(ZRID name) const;
    WidgetValue* createValueIfNeeded(ZRID name, ZRValue::Type type);
    void invokeOnValueChanged(const WidgetValue* value);
    void addListener(ValueGroupListener* listener) { listeners.addLast(listener); }
    void removeListener(ValueGroupListener* listener) {
        if (listener->getList() == &listeners) listeners.remove(listener);
    }
    // Drops every listener and deletes every value.
    void reset();
    bool isEmpty() const { return values.empty(); }

    // The current context's group (a process-wide one without a context).
    static ValueGroup* globalGroup();

private:
    std::unordered_map<ZRID, std::unique_ptr<WidgetValue>> values;
    qk::LinkList listeners;
};

// What a widget carries to take part in shared values: its connection and,
// for a group root, the group its members share.
struct WidgetConnector {
    WidgetValueConnection connection;
    ValueGroup group;
};

// Frees the connector of a handle and sets the handle to none.
void freeWidgetConnector(uint16_t& handle);
WidgetConnector* getWidgetConnector(uint16_t handle);
uint16_t allocWidgetConnector();

} // namespace zr
