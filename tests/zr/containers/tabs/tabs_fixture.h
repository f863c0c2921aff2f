#pragma once

#include "input_fixture.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"

#include <map>
#include <string>

namespace zr::test {

// A tab container filling the input fixture's 400 x 300 viewport, with the
// Changed events that the container itself sends counted.
class TabsFixture : public InputFixture {
public:
    void SetUp() override {
        InputFixture::SetUp();
        changes = 0;
        names.clear();
        registerDefaultWidgets();
        registerTabWidgets();
        tc = make();
        tc->setRect(0, 0, 400, 300);
        panel->addChildRelative(tc, WidgetZRel::Before, nullptr);
        tc->addEventHandler(
            [this](ZRWidget* w, const WidgetEvent& e) {
                if (e.type == EventType::Changed && e.target == w) ++changes;
                return false;
            },
            7);
    }
    virtual ZRTabContainer* make() { return new ZRTabContainer(); }
    // A page named by its id, its tab titled the same.
    ZRWidget* page(const std::string& name) {
        auto* p = new ZRWidget();
        p->setID(makeZRID(name));
        p->setText(qk::ImmutableString(name));
        names[p] = name;
        return p;
    }
    ZRWidget* addPage(const std::string& name) {
        ZRWidget* p = page(name);
        tc->addPage(p, qk::ImmutableString(name));
        return p;
    }
    // Pages in order, then the tab titles in bar order: "abc|abc".
    std::string order() const {
        std::string pages, tabs;
        for (int i = 0; ZRWidget* p = tc->getPageWidgetAtIndex(i); ++i) pages += nameOf(p);
        for (int i = 0; ZRButton* b = tc->getTabButtonAtIndex(i); ++i) tabs += std::string(b->getText().view());
        return pages + "|" + tabs;
    }
    std::string nameOf(const ZRWidget* p) const {
        auto it = names.find(p);
        return it != names.end() ? it->second : "?";
    }
    // Which tab buttons are on, as "0100".
    std::string buttonValues() const {
        std::string out;
        for (int i = 0; ZRButton* b = tc->getTabButtonAtIndex(i); ++i) out += b->getValue() != 0 ? '1' : '0';
        return out;
    }
    void layout() {
        tc->getRootLayout()->setRect(tc->getPaddingRect());
        tc->getRootLayout()->validateLayout();
        tc->getTabButtonLayout()->validateLayout();
    }

    ZRTabContainer* tc = nullptr;
    int changes = 0;
    std::map<const ZRWidget*, std::string> names;
};

} // namespace zr::test
