// The editor of a plug-in of one's own: a knob bound to the volume under
// its caption. It says on standard error when its widgets do not load: that
// reference to the C library's data is what a bundle cannot link unless the
// code is position-independent.

#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor.h"

#include <cstdio>

namespace {

constexpr const char* kContent = "ZRLabel\n"
                                 "\tid caption\n"
                                 "\ttext Volume\n"
                                 "\tlp\n\t\twidth 100\n\t\theight 20\n"
                                 "ParamKnob\n"
                                 "\tid volume\n"
                                 "\tparam volume\n"
                                 "\tprocedural true\n"
                                 "\tlp\n\t\twidth 64\n\t\theight 64\n";

class VolumeEditor : public zra::Editor {
public:
    zr::ZRWidget* createContent(zra::EditorContext&) override {
        auto* content = new zr::ZRBoxLayout(zr::LayoutAxis::Y);
        if (zr::ZRSystem::getWidgetsReader()->loadStringData(content, kContent)) return content;
        std::fprintf(stderr, "Own Volume: the editor's widgets did not load\n");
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
