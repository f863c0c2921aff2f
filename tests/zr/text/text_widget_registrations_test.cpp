/*
 * Registers the text widget classes and checks through the registry that each can be created by
 * name, reports that name and has the value kind and property count of its entry. It also checks
 * that the select area can be reached through its interface.
 */
#include "zr/resource/property/widget_registry.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/text/zr_text_select_area.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr::test {
namespace {

TEST(TextWidgetRegistrations, TheTextClassesAreCreatableByName) {
    registerTextWidgets();
    registerTextWidgets();
    struct Case {
        const char* name;
        uint32_t valueKind;
    };
    const Case cases[] = {{"ZRTextArea", ZRValue::String}, {"ZRTextAreaScroll", ZRValue::Null},
                          {"ZRTextSelectArea", ZRValue::Null}};
    for (const Case& c : cases) {
        const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->valueKind, c.valueKind) << c.name;
        // The factory hands over a new widget, which the test owns and deletes.
        std::unique_ptr<ZRWidget> made(entry->factory());
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(std::string_view(made->className()), c.name);
        EXPECT_EQ(made->getTypeProperties().ownProps.count(), entry->typeProperties->ownProps.count()) << c.name;
    }
    std::unique_ptr<ZRWidget> area(WidgetRegistry::instance().getEntry("ZRTextSelectArea")->factory());
    EXPECT_TRUE(area->implementsInterface(TextSelectArea::staticTypeId()));
    // The interface is a base class of its own and may lie at another address than the widget, so
    // the cast must give the same pointer as the compiler's conversion.
    EXPECT_EQ(interfaceCast<TextSelectArea>(area.get()), static_cast<TextSelectArea*>(typedCast<ZRTextSelectArea>(area.get())));
    int count = 0;
    for (const WidgetRegistryEntry& e : WidgetRegistry::instance().getEntries())
        count += std::string_view(e.name) == "ZRTextArea";
    EXPECT_EQ(count, 1) << "a second call registers nothing again";
}

} // namespace
} // namespace zr::test
