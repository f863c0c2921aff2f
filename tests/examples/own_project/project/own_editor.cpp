// The editor of a plug-in of one's own: a knob bound to the volume under
// its caption, read from a file beside the program. It says on standard
// error when its widgets do not load: that reference to the C library's
// data is what a bundle cannot link unless the code is position-independent.

#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor.h"

#include <cstdio>

namespace {

// In zr2res/resources/own_volume/ beside the program.
constexpr const char* kContent = "/resources/own_volume/editor.zr2";

class VolumeEditor : public zra::Editor {
public:
    zr::ZRWidget* createContent(zra::EditorContext&) override {
        auto* content = new zr::ZRBoxLayout(zr::LayoutAxis::Y);
        if (zr::ZRSystem::getWidgetsReader()->loadFile(content, kContent)) return content;
        std::fprintf(stderr, "Own Volume: the editor's widgets did not load from %s\n", kContent);
        delete content;
        return nullptr;
    }
    void destroyContent() override {}
    void update() override {}
};

} // namespace

zra::Editor* zra::createEditor() {
    return new VolumeEditor;
}

zra::PluginApp* zra::createApplication(zr::Context* context) {
    return new zra::PluginApp(context);
}
