#include "gain_processor.h"

#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_context.h"
#include "zraudio/widgets/meter_ballistics.h"
#include "zraudio/widgets/zr_volume_meter.h"

namespace {

// A knob bound to the gain by its name's keyword, and a meter beside it.
constexpr const char* kContent = "ParamKnob\n"
                                 "\tid gain\n"
                                 "\tparam gain\n"
                                 "\tprocedural true\n"
                                 "\tlp\n\t\twidth 64\n\t\theight 64\n"
                                 "ZRVolumeMeter\n"
                                 "\tid level\n"
                                 "\tlp\n\t\twidth 40\n\t\theight 120\n";

// A frame at least this often while the meter shows something.
constexpr int32_t kMeterFrameMs = 33;

class GainEditor : public zra::Editor {
public:
    zr::ZRWidget* createContent(zra::EditorContext& context) override {
        processor = static_cast<gain::GainProcessor*>(context.instance->processor);
        auto* content = new zr::ZRBoxLayout(zr::LayoutAxis::X);
        content->setSpacing(20);
        if (!zr::ZRSystem::getWidgetsReader()->loadStringData(content, kContent)) {
            delete content;
            return nullptr;
        }
        meter = content->findWidget<zr::ZRVolumeMeter>(zr::makeZRID("level"));
        return content;
    }

    void destroyContent() override {
        meter = nullptr;
        level.reset();
        processor = nullptr;
    }

    // Once per UI frame: the newest blocks' level, held between blocks and
    // falling by time.
    void update() override {
        if (meter == nullptr || processor == nullptr) return;
        const double now = zr::ZRSystem::getTime();
        float peak = 0.0f;
        if (processor->peak.take(peak)) level.arrivePeak(peak, now);
        meter->setValueDouble(level.levelAt(now));
        // Frames sleep until something asks for one: a meter that shows a
        // level asks, and sleeps once it has fallen to its floor.
        if (level.showsSomething()) zr::ProcessFrameState::instance().wakeWithin(kMeterFrameMs);
    }

private:
    gain::GainProcessor* processor = nullptr;
    zr::ZRVolumeMeter* meter = nullptr;
    zr::MeterBallistics level;
};

} // namespace

zra::Editor* zra::createEditor() {
    return new GainEditor;
}

zra::PluginApp* zra::createApplication(zr::Context* context) {
    return new zra::PluginApp(context);
}
