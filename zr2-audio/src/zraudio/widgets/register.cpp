/*
 * Fills the process-wide WidgetRegistry with the audio widget classes, each paired with the
 * ZRValue kind it is registered under. A file-level flag makes repeated calls harmless. A new
 * widget needs its header included above and one line in the list, placed where editors should
 * show it.
 */
#include "zraudio/widgets/register.h"

#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_oscilloscope.h"
#include "zraudio/widgets/zr_spectrogram.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"
#include "zraudio/widgets/zr_waveform_plot.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"
#include "zraudio/widgets/notes/zr_note_grid.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_playable_keyboard.h"
#include "zraudio/widgets/notes/zr_step_grid.h"
#include "zraudio/widgets/notes/zr_step_value_lane.h"
#include "zraudio/widgets/zr_dot_matrix.h"
#include "zraudio/widgets/zr_encoder.h"
#include "zraudio/widgets/zr_env_graph.h"
#include "zraudio/widgets/zr_file_drag_handle.h"
#include "zraudio/widgets/zr_filter_response.h"
#include "zraudio/widgets/zr_fm_algorithm.h"
#include "zraudio/widgets/zr_framebuffer_view.h"
#include "zraudio/widgets/zr_hardware_key.h"
#include "zraudio/widgets/zr_icon_button.h"
#include "zraudio/widgets/zr_knob.h"
#include "zraudio/widgets/zr_knob_control.h"
#include "zraudio/widgets/zr_led.h"
#include "zraudio/widgets/zr_lfo_graph.h"
#include "zraudio/widgets/zr_meter_scale.h"
#include "zraudio/widgets/zr_needle_meter.h"
#include "zraudio/widgets/zr_playback_meters.h"
#include "zraudio/widgets/zr_scale_container.h"
#include "zraudio/widgets/zr_selector.h"
#include "zraudio/widgets/zr_selector_box.h"
#include "zraudio/widgets/zr_sprite_button.h"
#include "zraudio/widgets/zr_time_display.h"
#include "zraudio/widgets/zr_value_chip.h"
#include "zraudio/widgets/zr_volume_meter.h"
#include "zraudio/widgets/zr_volume_slider.h"
#include "zraudio/widgets/zr_wavetable_view.h"

namespace zr {

namespace {

// Several editors may open in one process; only the first one registers.
bool registered = false;

} // namespace

// The order is the one resource editors list the classes in.
void registerAudioWidgets() {
    // A plain bool without a lock, which is enough only because calls come from the UI thread.
    if (registered) return;
    // Set before the work, so a call made during registration would return at once instead of
    // registering twice.
    registered = true;
    WidgetRegistry& r = WidgetRegistry::instance();
    // The argument is the kind of value registered with the class: Double here for a knob, Null
    // for displays such as the oscilloscope below.
    r.registerWidget<ZRKnob>(ZRValue::Double);
    r.registerWidget<ZROscilloscope>(ZRValue::Null);
    r.registerWidget<ZRSpectrumAnalyzer>(ZRValue::Null);
    r.registerWidget<ZRSpectrogram>(ZRValue::Null);
    r.registerWidget<ZRTimeDisplay>(ZRValue::Double);
    r.registerWidget<ZRWaveformPlot>(ZRValue::Null);
    r.registerWidget<ZRWaveformPlotRoot>(ZRValue::Null);
    r.registerWidget<ZRVolumeSlider>(ZRValue::Double);
    r.registerWidget<ZRVolumeMeter>(ZRValue::Double);
    r.registerWidget<ZRKnobControl>(ZRValue::Double);
    // Both playback meters come from zr_playback_meters.h; the two orientations are separate
    // classes, so each needs its own entry.
    r.registerWidget<ZRHorizontalPlaybackMeter>(ZRValue::Double);
    r.registerWidget<ZRVerticalPlaybackMeter>(ZRValue::Double);
    r.registerWidget<ZRMeterScale>(ZRValue::Double);
    r.registerWidget<ZRNeedleMeter>(ZRValue::Double);
    r.registerWidget<ZRScaleContainer>(ZRValue::Null);
    // The one class here registered with an Int value.
    r.registerWidget<ZRSpriteButton>(ZRValue::Int);
    r.registerWidget<ZRLed>(ZRValue::Double);
    // Registered as Double, although the selector compares its selection with whole option indices
    // when painting.
    r.registerWidget<ZRSelector>(ZRValue::Double);
    r.registerWidget<ZRSelectorBox>(ZRValue::Double);
    r.registerWidget<ZRWavetableView>(ZRValue::Null);
    r.registerWidget<ZRFilterResponse>(ZRValue::Null);
    r.registerWidget<ZREnvGraph>(ZRValue::Null);
    r.registerWidget<ZRLfoGraph>(ZRValue::Null);
    // From here to ZRPlayableKeyboard come the classes from the notes folder, all without a value
    // of their own, hence Null.
    r.registerWidget<ZRStepGrid>(ZRValue::Null);
    r.registerWidget<ZRStepValueLane>(ZRValue::Null);
    r.registerWidget<ZRNoteGrid>(ZRValue::Null);
    r.registerWidget<ZRPianoRoll>(ZRValue::Null);
    r.registerWidget<ZRPlayableKeyboard>(ZRValue::Null);
    r.registerWidget<ZRValueChip>(ZRValue::Double);
    // Bool is used twice in this list, here and for ZRFileDragHandle.
    r.registerWidget<ZRIconButton>(ZRValue::Bool);
    r.registerWidget<ZRAnalyzerView>(ZRValue::Null);
    r.registerWidget<ZRDotMatrix>(ZRValue::Null);
    r.registerWidget<ZRFramebufferView>(ZRValue::Null);
    r.registerWidget<ZRFmAlgorithm>(ZRValue::Null);
    r.registerWidget<ZRFileDragHandle>(ZRValue::Bool);
    r.registerWidget<ZREncoder>(ZRValue::Double);
    // Appending after this line leaves the position of the existing classes unchanged.
    r.registerWidget<ZRHardwareKey>(ZRValue::Null);
}

} // namespace zr
