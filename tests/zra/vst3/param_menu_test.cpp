/*
 * Tests the path of a parameter's context menu from the editor's request through the host's menu
 * and back. The editor side leaves a request in the instance; showRequestedParamMenu takes it,
 * fills a menu obtained from the component handler and pops it up. A chosen item returns through
 * the menu target and is picked up from the instance as a parameter index and item id. When the
 * host offers no menus, the request is handed back for the editor instead. The fake handler and
 * menu record what the plug-in does to them.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

// A host menu that records what the plug-in puts in it.
class RecordingMenu final : public HostObject<IContextMenu> {
public:
    struct Entry {
        std::string name;
        int32_t tag, flags;
        IContextMenuTarget* target;
    };
    std::vector<Entry> items;
    // Both stay at -1 until popup is called.
    int32_t x = -1, y = -1;
    int released = 0;

    // Only counts the calls and frees nothing, as the menu is a member of the handler. The test
    // expects one release for the menu it was given.
    uint32_t release() override { return static_cast<uint32_t>(++released); }
    int32_t getItemCount() override { return static_cast<int32_t>(items.size()); }
    tresult getItem(int32_t, ContextMenuItem&, IContextMenuTarget**) override {
        return result::kNotImplemented;
    }
    tresult addItem(const ContextMenuItem& item, IContextMenuTarget* target) override {
        items.push_back({narrow(item.name), item.tag, item.flags, target});
        return result::kOk;
    }
    tresult removeItem(const ContextMenuItem&, IContextMenuTarget*) override {
        return result::kNotImplemented;
    }
    tresult popup(int32_t px, int32_t py) override {
        x = px;
        y = py;
        return result::kOk;
    }
};

// A component handler that, when `menus` is set, offers host context menus.
class MenuHandler final : public HostObject<IComponentHandler3> {
public:
    // This is the object given to the plug-in as its handler. Menus are reached only by querying
    // it for IComponentHandler3, which it answers with its owner.
    struct Plain final : HostObject<IComponentHandler> {
        MenuHandler* owner = nullptr;
        tresult queryInterface(const TUID iid, void** obj) override {
            // The switch is read at the time of the query, so a test must set menus before it
            // hands the handler over.
            if (owner->menus && sameUid(iid, iid::IComponentHandler3)) {
                *obj = static_cast<IComponentHandler3*>(owner);
                return result::kOk;
            }
            *obj = nullptr;
            return result::kNoInterface;
        }
        tresult beginEdit(ParamID) override { return result::kOk; }
        tresult performEdit(ParamID, ParamValue) override { return result::kOk; }
        tresult endEdit(ParamID) override { return result::kOk; }
        tresult restartComponent(int32_t) override { return result::kOk; }
    } plain;
    bool menus = true;
    RecordingMenu menu;
    ParamID askedFor = 0;

    // The query dereferences owner, so it has to be set before the plug-in sees plain.
    MenuHandler() { plain.owner = this; }
    // The same menu is returned on every call and is not cleared, so entries from a second request
    // would add to those of the first.
    IContextMenu* createContextMenu(IPlugView*, const ParamID* id) override {
        askedFor = *id;
        return &menu;
    }
};

// Builds three items that cover the flag translation: a plain one, a separator (4) and one both
// checked and disabled (1 | 2). The position is fractional so that scaling and rounding show in
// the result.
ParamMenuRequest request(uint32_t index) {
    ParamMenuRequest r;
    r.paramIndex = index;
    r.x = 10.2f;
    r.y = 20.3f;
    r.itemCount = 3;
    std::strcpy(r.items[0].text, "Set to default");
    r.items[0].id = ParamMenuRequest::kSetToDefault;
    r.items[1].flags = 4;
    std::strcpy(r.items[2].text, "Snap");
    r.items[2].id = 7;
    r.items[2].flags = 1 | 2;
    return r;
}

TEST(Vst3ParamMenu, EditorRequestsShowInTheHostMenuAndChoicesComeBack) {
    MenuHandler handler; // outlives the plug-in, which holds a reference to it
    Vst3Plugin plugin;
    ASSERT_EQ(plugin.initialize(nullptr), result::kOk);
    ASSERT_EQ(plugin.setComponentHandler(&handler.plain), result::kOk);
    EXPECT_EQ(plugin.instance.hostMenuAvailable.load(), 1);

    EXPECT_EQ(plugin.showRequestedParamMenu(nullptr, 2.0f), 0) << "nothing asked yet";
    // The request waits in the instance until the next call of showRequestedParamMenu, which
    // returns 1 if a menu was shown and 0 if not.
    plugin.instance.requestHostParamMenu(request(2));
    ASSERT_EQ(plugin.showRequestedParamMenu(nullptr, 2.0f), 1);
    EXPECT_EQ(handler.askedFor, pluginDescriptor().params[2].id);
    ASSERT_EQ(handler.menu.items.size(), 3u);
    EXPECT_EQ(handler.menu.items[0].name, "Set to default");
    EXPECT_EQ(handler.menu.items[0].tag, static_cast<int32_t>(ParamMenuRequest::kSetToDefault));
    EXPECT_EQ(handler.menu.items[0].flags, 0);
    EXPECT_EQ(handler.menu.items[1].flags, ContextMenuItem::kIsSeparator);
    EXPECT_EQ(handler.menu.items[2].flags, ContextMenuItem::kIsChecked | ContextMenuItem::kIsDisabled);
    // The position is multiplied by the scale of 2 and rounded to nearest: 10.2 becomes 20.4 and
    // then 20, while 20.3 becomes 40.6 and then 41. Truncation would give 40.
    EXPECT_EQ(handler.menu.x, 20);
    EXPECT_EQ(handler.menu.y, 41);
    EXPECT_EQ(handler.menu.released, 1);

    // The host runs the chosen item through the target the plug-in gave it.
    ASSERT_NE(handler.menu.items[2].target, nullptr);
    EXPECT_EQ(handler.menu.items[2].target->executeMenuItem(7), result::kOk);
    unsigned index = 0, id = 0;
    // The choice carries the parameter index of the request along with the item id, as the id
    // alone would not say which parameter was meant.
    ASSERT_TRUE(plugin.instance.takeParamMenuChoice(index, id));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(id, 7u);

    // A request for no parameter is dropped, not handed back.
    plugin.instance.requestHostParamMenu(request(pluginDescriptor().numParams));
    // The index equals numParams, one past the last parameter, so there is no parameter id to ask
    // the host with.
    EXPECT_EQ(plugin.showRequestedParamMenu(nullptr, 1.0f), 0);
    ParamMenuRequest back;
    EXPECT_FALSE(plugin.instance.takeDeclinedParamMenu(back));
    plugin.terminate();
}

TEST(Vst3ParamMenu, WithoutHostMenusTheEditorGetsTheRequestBack) {
    MenuHandler handler; // outlives the plug-in, which holds a reference to it
    Vst3Plugin plugin;
    ASSERT_EQ(plugin.initialize(nullptr), result::kOk);
    handler.menus = false;
    ASSERT_EQ(plugin.setComponentHandler(&handler.plain), result::kOk);
    EXPECT_EQ(plugin.instance.hostMenuAvailable.load(), 0);
    plugin.instance.requestHostParamMenu(request(1));
    // Zero is also the answer when nothing was asked; what sets this case apart is that the
    // request can be taken back below.
    EXPECT_EQ(plugin.showRequestedParamMenu(nullptr, 1.0f), 0);
    ParamMenuRequest back;
    ASSERT_TRUE(plugin.instance.takeDeclinedParamMenu(back));
    EXPECT_EQ(back.paramIndex, 1u);
    EXPECT_TRUE(handler.menu.items.empty());
    plugin.terminate();
}

} // namespace
} // namespace zra::test
