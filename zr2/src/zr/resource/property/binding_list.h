#pragma once

#include "qk/container/function.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <vector>

namespace zr {

// Keeps widgets that show the same program variable in step: after one of
// them changed the variable, every other widget bound to the same address
// pulls the new value, and registered callbacks run around the change. A
// binding goes away by itself when its widget is deleted. UI thread only.
class BindingList {
public:
    struct ValueChangeCallbacks {
        qk::Function<void(ZRWidget*)> before;
        qk::Function<void(ZRWidget*)> after;
    };

    class ListEntry : public WidgetListener {
    public:
        void onWidgetDelete(ZRWidget* widget) override;

        BindingList* list = nullptr;
        ZRWidget* widget = nullptr;
        // Compared by address only.
        void* variable = nullptr;
        qk::Function<void()> update;
    };

    static constexpr uint64_t kFreeKey = ~uint64_t{0};

    BindingList() = default;
    BindingList(const BindingList&) = delete;
    BindingList& operator=(const BindingList&) = delete;
    ~BindingList();

    // The caller has already set the widget from the variable once.
    void addEntry(ZRWidget* widget, void* variable, qk::Function<void()> update);
    void deleteEntry(ZRWidget* widget);
    void onWidgetDeleted(ZRWidget* widget) { deleteEntry(widget); }

    void beforeValueChange(ZRWidget* widget, void* variable);
    // Refreshes the other widgets bound to variable, then runs the after
    // callbacks. A change reported during the refresh starts no second pass.
    void valueChanged(ZRWidget* widget, void* variable);
    void updateWidgets(ZRWidget* except);

    void addValueChangeCallbacks(const ValueChangeCallbacks& callbacks, uint64_t key);
    // Removes the first record with that key.
    void removeValueChangeCallbacks(uint64_t key);

    int entryCount() const { return int(entries.size()) - nullSlots; }

private:
    struct CallbackRecord {
        ValueChangeCallbacks callbacks;
        uint64_t key = kFreeKey;
    };

    std::vector<ListEntry*> entries;
    std::vector<CallbackRecord> callbacks;
    bool busy = false;
    int32_t nullSlots = 0;
    int32_t freedRecords = 0;
};

} // namespace zr
