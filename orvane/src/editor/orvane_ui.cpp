#include "zr/widget/zr_widget.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_context.h"

namespace {

// The instrument's editor as far as it is built: an empty content root that
// the panel, the zoom panel and the strip go into.
class OrvaneUI : public zra::Editor {
public:
    zr::ZRWidget* createContent(zra::EditorContext&) override {
        root = new zr::ZRWidget;
        root->addCSSClass(zr::makeZRID("orvane-root"));
        return root;
    }
    void destroyContent() override { root = nullptr; }
    void update() override {}

private:
    zr::ZRWidget* root = nullptr; // owned by the widget tree
};

} // namespace

zra::Editor* zra::createEditor() {
    return new OrvaneUI;
}
