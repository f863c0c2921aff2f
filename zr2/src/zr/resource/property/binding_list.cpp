#include "zr/resource/property/binding_list.h"

namespace zr {

BindingList::~BindingList() {
    for (ListEntry* entry : entries) {
        if (entry == nullptr) continue;
        if (entry->isListening()) entry->widget->removeListener(entry);
        delete entry;
    }
}

void BindingList::ListEntry::onWidgetDelete(ZRWidget* deleted) { list->deleteEntry(deleted); }

void BindingList::addEntry(ZRWidget* widget, void* variable, qk::Function<void()> update) {
    auto* entry = new ListEntry();
    entry->list = this;
    entry->widget = widget;
    entry->variable = variable;
    entry->update = static_cast<qk::Function<void()>&&>(update);
    widget->addListener(entry);
    if (nullSlots > 0) {
        for (ListEntry*& slot : entries) {
            if (slot != nullptr) continue;
            slot = entry;
            --nullSlots;
            return;
        }
    }
    entries.push_back(entry);
}

void BindingList::deleteEntry(ZRWidget* widget) {
    for (ListEntry*& slot : entries) {
        if (slot == nullptr || slot->widget != widget) continue;
        if (slot->isListening()) widget->removeListener(slot);
        slot->widget = nullptr;
        delete slot;
        slot = nullptr;
        ++nullSlots;
    }
}

void BindingList::beforeValueChange(ZRWidget* widget, void*) {
    if (busy) return;
    busy = true;
    for (CallbackRecord& record : callbacks) {
        if (record.key != kFreeKey && record.callbacks.before) record.callbacks.before(widget);
    }
    busy = false;
}

void BindingList::valueChanged(ZRWidget* widget, void* variable) {
    if (busy) return;
    busy = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        ListEntry* entry = entries[i];
        if (entry != nullptr && entry->widget != widget && entry->variable == variable) entry->update();
    }
    for (CallbackRecord& record : callbacks) {
        if (record.key != kFreeKey && record.callbacks.after) record.callbacks.after(widget);
    }
    busy = false;
}

void BindingList::updateWidgets(ZRWidget* except) {
    if (busy) return;
    busy = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        ListEntry* entry = entries[i];
        if (entry != nullptr && entry->widget != except) entry->update();
    }
    busy = false;
}

void BindingList::addValueChangeCallbacks(const ValueChangeCallbacks& added, uint64_t key) {
    if (freedRecords > 0) {
        for (CallbackRecord& record : callbacks) {
            if (record.key != kFreeKey) continue;
            record.callbacks = added;
            record.key = key;
            --freedRecords;
            return;
        }
    }
    callbacks.push_back(CallbackRecord{added, key});
}

void BindingList::removeValueChangeCallbacks(uint64_t key) {
    for (CallbackRecord& record : callbacks) {
        if (record.key != key) continue;
        record.callbacks = ValueChangeCallbacks{};
        record.key = kFreeKey;
        ++freedRecords;
        return;
    }
}

} // namespace zr
