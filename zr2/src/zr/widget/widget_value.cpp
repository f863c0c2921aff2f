/*
 * Ties widgets to named values, so that widgets connected to the same value show the same content.
 * A value keeps a list of connections, one per widget; setting it tells the group's listeners
 * first and then writes to the widgets, while a change made in a widget comes in through
 * setFromWidget() and goes out to the others. Groups own their values. A widget's connection sits
 * in a pooled connector, which also holds the group that a group root offers to the widgets in its
 * scope.
 */
#include "zr/widget/widget_value.h"

#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_side_pool.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// ---- Connection ------------------------------------------------------------------

void WidgetValueConnection::connect(WidgetValue* target, ZRWidget* owner) {
    // The link is part of the connection, so it has to leave its old list before it can join
    // another. Connecting to null just disconnects.
    if (getList() != nullptr) getList()->remove(this);
    value = target;
    widget = owner;
    if (target == nullptr) return;
    target->connections.addLast(this);
    // On connecting, the widget takes over the value, not the other way round.
    target->syncToWidget(owner);
}

// May be called again on a connection that is already cut.
void WidgetValueConnection::disconnect() {
    if (getList() != nullptr) getList()->remove(this);
    value = nullptr;
    widget = nullptr;
}

void WidgetValueConnection::syncFromWidget(ZRWidget* source) const {
    if (value != nullptr) value->setFromWidget(source);
}

// ---- Value -------------------------------------------------------------------------

WidgetValue::WidgetValue(ZRID name, ValueGroup* group, ZRValue::Type type)
    : name(name), value(type), group(group) {}

WidgetValue::~WidgetValue() {
    // Each disconnect() takes the head off the list, so the loop ends. The connections themselves
    // belong to the connectors and live on without a value.
    while (qk::Link* link = connections.getHead()) {
        auto* connection = static_cast<WidgetValueConnection*>(link);
        connection->disconnect();
    }
    value.setNull();
}

// Like the other setters, returns false if the value has a type that syncToWidget() cannot write
// to a widget.
bool WidgetValue::setInt(int v) {
    value.setInt(v);
    return syncToWidgets(nullptr);
}

bool WidgetValue::setDouble(double v) {
    value.setDouble(v);
    return syncToWidgets(nullptr);
}

bool WidgetValue::setText(const qk::ImmutableString& text) {
    value.setString(text);
    return syncToWidgets(nullptr);
}

void WidgetValue::setFromWidget(ZRWidget* source) {
    // Writing to a widget can make it report the change straight back. That echo is ignored while
    // a sync is running.
    if (syncing) return;
    switch (value.getType()) {
    case ZRValue::Bool:
    case ZRValue::Int:
        value.setInt(source->getValue());
        break;
    case ZRValue::Double:
        value.setDouble(source->getValueDouble());
        break;
    case ZRValue::String:
        value.setString(source->getText());
        break;
    default:
        break;
    }
    // The source already shows the value, so it is left out; writing it back could disturb an edit
    // in progress.
    syncToWidgets(source);
}

bool WidgetValue::syncToWidget(ZRWidget* widget) {
    if (syncing) return true;
    syncing = true;
    bool ok = true;
    switch (value.getType()) {
    // A null value leaves the widget's content alone and still counts as success.
    case ZRValue::Null:
        break;
    case ZRValue::String:
        widget->setText(value.stringValue());
        break;
    case ZRValue::Double:
        widget->setValueDouble(value.getDouble());
        break;
    case ZRValue::Bool:
    case ZRValue::Int:
        widget->setValue(value.getInt());
        break;
    default:
        ok = false;
        break;
    }
    syncing = false;
    return ok;
}

bool WidgetValue::syncToWidgets(ZRWidget* exclude) {
    if (group != nullptr) group->invokeOnValueChanged(this);
    bool ok = true;
    // A safe iterator, since a widget's setter may cut its own connection during the walk.
    qk::LinkListSafeIterator it(&connections, connections.getHead(), true);
    while (qk::Link* link = it.getAndStep()) {
        ZRWidget* widget = static_cast<WidgetValueConnection*>(link)->widget;
        if (widget != nullptr && widget != exclude) ok &= syncToWidget(widget);
    }
    return ok;
}

// ---- Group -------------------------------------------------------------------------

WidgetValue* ValueGroup::findValue(ZRID name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.get();
}

WidgetValue* ValueGroup::createValueIfNeeded(ZRID name, ZRValue::Type type) {
    // An existing value is returned as it is, even if the type asked for differs from its own.
    if (WidgetValue* existing = findValue(name)) return existing;
    auto value = std::make_unique<WidgetValue>(name, this, type);
    // Taken before the move. The pointer stays good as long as the map holds the entry.
    WidgetValue* raw = value.get();
    values.emplace(name, std::move(value));
    return raw;
}

void ValueGroup::invokeOnValueChanged(const WidgetValue* value) {
    qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        static_cast<ValueGroupListener*>(link)->onValueChanged(this, value);
}

void ValueGroup::reset() {
    listeners.removeAll();
    // Destroying the values disconnects their widgets, which keep their connectors.
    values.clear();
}

ValueGroup* ValueGroup::globalGroup() {
    // Without a context, one group for the process.
    static ValueGroup detached;
    WidgetContextState* state = WidgetContextState::current();
    return state ? &state->globalValues : &detached;
}

// ---- Connectors --------------------------------------------------------------------

uint16_t allocWidgetConnector() {
    return WidgetSidePool<WidgetConnector>::instance().alloc();
}

WidgetConnector* getWidgetConnector(uint16_t handle) {
    return WidgetSidePool<WidgetConnector>::instance().get(handle);
}

void freeWidgetConnector(uint16_t& handle) {
    // The connection must leave its value's list before the pool overwrites the record and hands
    // the slot out again. A handle of no record passes through without effect.
    if (WidgetConnector* connector = getWidgetConnector(handle)) {
        connector->connection.disconnect();
        connector->group.reset();
    }
    WidgetSidePool<WidgetConnector>::instance().free(handle);
}

// ---- Widget side -------------------------------------------------------------------

void ZRWidget::setConnection(ZRID name, bool global) {
    if (name == 0) {
        if (WidgetConnector* connector = getWidgetConnector(connectorHandle)) {
            connector->connection.disconnect();
            // A group root keeps its connector, because the values that other widgets connect to
            // live in it.
            if (!isGroupRoot()) freeWidgetConnector(connectorHandle);
        }
        return;
    }
    if (connectorHandle == kNoHandle) {
        connectorHandle = allocWidgetConnector();
        // The pool is full, so the widget stays unconnected.
        if (connectorHandle == kNoHandle) return;
    }
    // The global group also serves as the fallback when no group root with a connector is found.
    ValueGroup* group = ValueGroup::globalGroup();
    if (!global) {
        const ZRWidget* scope = getGroupRootWidget(false);
        if (WidgetConnector* rootConnector = scope ? getWidgetConnector(scope->connectorHandle) : nullptr)
            group = &rootConnector->group;
    }
    WidgetConnector* connector = getWidgetConnector(connectorHandle);
    // The first widget to use a name sets the value and later ones adopt it: if one showing 7
    // creates it, another showing 3 changes to 7 on connecting.
    if (WidgetValue* existing = group->findValue(name)) {
        connector->connection.connect(existing, this);
        return;
    }
    WidgetValue* created = group->createValueIfNeeded(name, getSyncType());
    if (created == nullptr) return;
    // Filled before connecting, because connect() writes the value to the widget and would
    // otherwise replace its content with an unset value.
    created->setFromWidget(this);
    connector->connection.connect(created, this);
}

WidgetConnectionInfo ZRWidget::getConnection() const {
    const WidgetConnector* connector = getWidgetConnector(connectorHandle);
    if (connector == nullptr || connector->connection.value == nullptr) return {};
    const WidgetValue* value = connector->connection.value;
    return {value->getName(), value->getGroup() == ValueGroup::globalGroup()};
}

void ZRWidget::syncValueFromWidget() {
    if (const WidgetConnector* connector = getWidgetConnector(connectorHandle))
        connector->connection.syncFromWidget(this);
}

} // namespace zr
