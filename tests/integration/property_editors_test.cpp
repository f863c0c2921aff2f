#include "glyph_ink.h"
#include "window_app.h"
#include "zr/model/property/property_editor_choice.h"
#include "zr/model/property/property_editor_color.h"
#include "zr/model/property/property_editor_number.h"
#include "zr/model/property/property_editor_text.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_list.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

// Property editors of the inspector in a real window through XTest: text
// typed, a number typed and committed with Enter, a check box clicked and a
// colour typed, each read back through the property core.

namespace e2e {
namespace {

class Subject : public zr::TypedObject {
public:
    void setTitle(const qk::ImmutableString& v) { title = v; }
    const qk::ImmutableString& getTitle() const { return title; }
    void setCount(int v) { count = v; }
    int getCount() const { return count; }
    void setOn(bool v) { on = v; }
    bool getOn() const { return on; }
    void setTint(qk::Color v) { tint = v; }
    qk::Color getTint() const { return tint; }

    qk::ImmutableString title;
    int count = 0;
    bool on = false;
    qk::Color tint{0xFF00FF00u};
};

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZREditFieldCustom { color: #ffffff; background-color: #303030;"
                           " font-family: \"DejaVu Sans\"; font-size: 14px }";

class PropertyEditorsWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fonts.start();
        open(360, 240, "ZRWidget\n\tid spacer\n", kSheet);
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        for (zr::PropertyBase* p : std::initializer_list<zr::PropertyBase*>{&title, &count, &on, &tint}) list.add(*p);
        source.setPropertyList(&list, zr::PropertyContext(static_cast<zr::TypedObject*>(&subject), nullptr, 0));
        for (const char* name : {"title", "count", "on", "tint"}) editors.push_back(editorFor(name));
        settle();
    }
    void TearDown() override {
        for (zr::ZRWidget* e : editors) delete e;
        WindowApp::TearDown();
        fonts.stop();
    }
    zr::ZRWidget* editorFor(std::string_view name) {
        const zr::ItemIndex root = source.getRootIndex();
        for (zr::ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = source.getIndexNext(i)) {
            if (source.getString(i, 0).view() != name) continue;
            int span = 1;
            zr::ZRWidget* w = source.createItemWidget(i, 1, nullptr, nullptr, span);
            zr::LayoutParams size;
            size.setHeight(28);
            w->setLayoutParams(size);
            WindowApp::root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
            return w;
        }
        return nullptr;
    }
    void clickInto(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getPaddingRectInRoot();
        click(r.x + 10, r.y + r.h / 2);
        settle(2);
    }
    std::string readBack(const zr::PropertyBase& p) {
        return p.getString(zr::PropertyContext(static_cast<zr::TypedObject*>(&subject), &p, 0), false).toString();
    }

    decltype(zr::makeProperty("title", &Subject::setTitle, &Subject::getTitle, "Subject")) title =
        zr::makeProperty("title", &Subject::setTitle, &Subject::getTitle, "Subject");
    decltype(zr::makeProperty("count", &Subject::setCount, &Subject::getCount, "Subject")) count =
        zr::makeProperty("count", &Subject::setCount, &Subject::getCount, "Subject");
    decltype(zr::makeProperty("on", &Subject::setOn, &Subject::getOn, "Subject")) on =
        zr::makeProperty("on", &Subject::setOn, &Subject::getOn, "Subject");
    decltype(zr::makeProperty("tint", &Subject::setTint, &Subject::getTint, "Subject")) tint =
        zr::makeProperty("tint", &Subject::setTint, &Subject::getTint, "Subject");
    Subject subject;
    zr::PropertyList list;
    zr::PropertyTreeItemSource source;
    std::vector<zr::ZRWidget*> editors;
    ApplicationFonts fonts;
};

TEST_F(PropertyEditorsWindowConcurrent, EveryKindIsEditedByTheUser) {
    ASSERT_EQ(editors.size(), 4u);
    auto* text = zr::typedCast<zr::PropertyEditorString>(editors[0]);
    auto* number = zr::typedCast<zr::PropertyEditorInteger>(editors[1]);
    auto* box = zr::typedCast<zr::PropertyEditorBoolCheckbox>(editors[2]);
    auto* colour = zr::typedCast<zr::PropertyEditorColor>(editors[3]);
    ASSERT_TRUE(text && number && box && colour);

    clickInto(&text->getControl());
    for (char c : std::string("hi")) tapKey((unsigned long)(unsigned char)c);
    settle(2);
    EXPECT_EQ(readBack(title), "hi") << saveLastFrame("text");

    clickInto(&number->getEdit());
    if (number->getEdit().getReadOnly()) tapKey(XK_Return); // into typing
    settle(1);
    ASSERT_FALSE(number->getEdit().getReadOnly());
    tapKey(XK_End);
    tapKey(XK_BackSpace);
    for (char c : std::string("42")) tapKey((unsigned long)(unsigned char)c);
    settle(1);
    EXPECT_EQ(subject.count, 0) << "nothing written before the commit";
    tapKey(XK_Return);
    settle(2);
    EXPECT_EQ(readBack(count), "42") << saveLastFrame("number");

    clickInto(&box->getControl());
    EXPECT_EQ(readBack(on), "true") << saveLastFrame("check box");

    clickInto(&colour->getField());
    tapKey(XK_End);
    for (int i = 0; i < 7; ++i) tapKey(XK_BackSpace);
    holdKey(XK_Shift_L, true);
    tapKey(XK_numbersign);
    holdKey(XK_Shift_L, false);
    for (char c : std::string("0000ff")) tapKey((unsigned long)(unsigned char)c);
    settle(2);
    EXPECT_EQ(readBack(tint), "#0000FF") << saveLastFrame("colour");
}

} // namespace
} // namespace e2e
