/*
 * Provides a viewer that turns source notifications into log lines, so tests can compare the order
 * of calls as plain strings. Each override goes through one private helper, which writes the entry
 * and then runs the optional action. Viewers given the same log record their calls in one common
 * order.
 */
#pragma once

#include "zr/model/item_source_viewer.h"

#include <functional>
#include <string>
#include <vector>

namespace zr::test {

// A viewer that writes each call into a shared log as "name:call" and can
// run an action inside any call.
class RecordingViewer : public ItemSourceViewer {
public:
    RecordingViewer(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}

    // Runs inside the notification, so it can act on the source in the middle of a change. May be
    // left empty.
    std::function<void(const std::string& call)> action;

    void onBeforeSourceDelete() override { note("beforeDelete"); }
    void onBeforeSourceChange() override { note("beforeChange"); }
    void onAfterSourceChanged() override { note("afterChange"); }
    void onBeforeSourceReset() override { note("beforeReset"); }
    void onAfterSourceReset() override { note("afterReset"); }
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override {
        // Stored before the note, so that an action run by it already sees this change.
        lastParent = parent;
        lastData = change;
        note("data");
    }
    void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override { note("beforeInsert"); }
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override { note("afterInsert"); }
    void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override { note("beforeRemove"); }
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override { note("afterRemove"); }
    void onBeforeItemsSort(std::span<const SafeItemIndex>) override { note("beforeSort"); }
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override { note("afterSort"); }

    std::string name;
    // Not owned; it must outlive the viewer's last notification.
    std::vector<std::string>* log;
    // A plain index, not a safe one: it isn't updated when rows move later.
    ItemIndex lastParent;
    RowDataChange lastData;

private:
    void note(const std::string& call) {
        // Logged before the action runs, so entries caused by the action come after the call that
        // triggered it.
        log->push_back(name + ":" + call);
        if (action) action(call);
    }
};

} // namespace zr::test
