#pragma once

#include "qk/container/signal.h"
#include "qk/math/color.h"
#include "qk/math/gradient.h"
#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/widget_listener.h"
#include "zraudio/widgets/analyzer_controls.h"
#include "zraudio/widgets/anlv_data.h"
#include "zraudio/widgets/audio_visualizer.h"
#include "zraudio/widgets/widget_color_cache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

class VisualizerAudioSource;
class ZRAnalyzerBackdrop;
class ZRAnalyzerCard;
class ZRAnalyzerCardLayer;
class ZRAnalyzerLayer;
class ZRAnalyzerOverlay;
class ZRAnalyzerStage;
class ZRButton;
class ZRIconButton;
class ZRLabel;
class ZRLookPicker;
class ZRMover;
class ZROscilloscope;
class ZRRecorderPanel;
class ZRSpectrogram;
class ZRSpectrumAnalyzer;
class ZRValueChip;
class ZRWindowButtons;

// The analysis panel: a toolbar over a stage that shows the spectrum, the
// spectrogram or the oscilloscope, each with its toolbar section and a
// settings overlay of chips; optionally the take recorder in a floating
// card. It hands the audio source on to its analyzers and the recorder.
class ZRAnalyzerView : public ZRBoxLayout, public IAudioVisualizer {
    ZR_TYPED_OBJECT(ZRAnalyzerView, ZRBoxLayout)
    ZR_IMPLEMENTS_INTERFACE(ZRAnalyzerView, IAudioVisualizer)

public:
    // 3 is no mode yet, and all modes where a mode filters rows.
    enum Mode : uint8_t { kSpectrum = 0, kSpectrogram = 1, kOscilloscope = 2, kAllModes = 3 };
    using Setting = int;

    ZRAnalyzerView();
    ~ZRAnalyzerView() override;

    std::string_view cssTypeName() const override { return "ZRAnalyzerView"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }
    void setAudioSource(VisualizerAudioSource* source) override;

    void setMode(Mode m);
    Mode mode() const { return current; }
    ZRAnalyzerOverlay* overlay(Mode m) const { return overlays[m]; }
    void setOverlayOpen(bool open);
    bool isOverlayOpen() const { return settingsOpen; }
    void showOverlay(Mode m, bool show, bool animate);
    void relayoutOverlay(Mode m);
    void placeCards();
    void setCardsFloat(bool on);
    void releaseCardLayer();
    void setWindowChrome(bool on);
    void syncWindowButtonsInset();
    void addOverlayField(const char* label, ZRWidget* w);
    void addToolbarWidget(ZRWidget* w);
    void holdToolbar(ZRWidget* w);
    void syncLabelColumns();

    void setRecordingFolder(const qk::ImmutableString& folder);
    void setRecorderOpen(bool open);
    bool isRecorderOpen() const { return recorderOpen; }
    void syncRecordIndicator();
    void openConfirm();
    void answerConfirm(bool yes);
    bool isConfirmOpen() const { return confirmOpen; }

    // Settings (analyzer_view_apply.cpp).
    void apply(Setting k);
    void applyAll(Mode m);
    void applySpectrumStyle();
    void syncSpectrumRamp();
    void syncTraceGradients();
    void applyFreeze(Mode m, bool on);
    static const qk::Gradient& colormapGradientAt(void* user, int i);

    // Looks and settings data (analyzer_view_looks.cpp). Only the spectrum
    // and the oscilloscope have looks: built-in ones first, then the files
    // of the mode's look folder.
    struct Look {
        char name[anlv::kMaxLookName + 1] = {};
        std::string path; // empty for a built-in look
    };
    struct LookSet {
        std::vector<Look> looks;
        std::vector<const char*> names;
        std::string folder;
        ZRLookPicker* picker = nullptr;
        int current = 0;
    };
    static int builtInLookCount(Mode m);
    void refreshLooks(Mode m);
    void applyLook(Mode m, int index);
    void applyBuiltInLook(Mode m, int index);
    const char* lookName(Mode m, int index) const;
    bool isUserLook(Mode m, int index) const;
    void selectLookChip(Mode m, int index);
    int saveLook(Mode m, std::string_view name);
    bool deleteLook(Mode m, int index);
    void setLookFolder(const qk::ImmutableString& root);
    const std::string& lookFolder(Mode m) const;
    int currentLook(Mode m) const;
    int lookCount(Mode m) const;
    // Null for a mode without looks.
    const LookSet* lookSet(Mode m) const;
    // The looks of mode m, or every setting and the view's state for kAllModes.
    void encode(std::vector<uint8_t>& out, Mode m) const;
    // False, changing nothing, for data that is not ANLV; otherwise the
    // records go into the controls without being applied.
    bool decode(const uint8_t* data, size_t size, Mode m);
    void saveSettings(std::vector<uint8_t>& out) const { encode(out, kAllModes); }
    bool loadSettings(const uint8_t* data, size_t size);

    // The control of a setting and its value, for the host and for tests.
    ZRWidget* controlOf(Setting k) const { return controls[k]; }
    double controlValue(Setting k) const;
    qk::Color controlColour(Setting k) const;
    int changeCount() const { return changes; }
    int longestLabel(Mode m) const { return labelChars[m]; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& rect) override;

    // The children, for the host and for tests.
    struct Parts {
        ZRMover* mover = nullptr;
        ZRBoxLayout* bar = nullptr;
        ZRBoxLayout* right = nullptr;
        ZRIconButton* modeButtons[3] = {};
        ZRBoxLayout* sections[3] = {};
        ZRIconButton* settings = nullptr;
        ZRButton* rec = nullptr;
        ZRBoxLayout* pill = nullptr;
        ZRIconButton* dot = nullptr;
        ZRButton* clock = nullptr;
        ZRAnalyzerStage* stage = nullptr;
        ZRSpectrumAnalyzer* spectrum = nullptr;
        ZRSpectrogram* spectrogram = nullptr;
        ZROscilloscope* scope = nullptr;
        ZRBoxLayout* extraFields = nullptr;
        ZRWidget* inset = nullptr;
        ZRWindowButtons* windowButtons = nullptr;
        ZRAnalyzerCard* recorderCard = nullptr;
        ZRRecorderPanel* recorder = nullptr;
        ZRAnalyzerBackdrop* backdrop = nullptr;
        ZRAnalyzerCard* confirmCard = nullptr;
        ZRLabel* confirmText = nullptr;
        ZRButton* confirmNo = nullptr;
        ZRButton* confirmYes = nullptr;
    };
    const Parts& parts() const { return widgets; }
    ZRAnalyzerCardLayer* cardLayer() const;
    bool rampIsCustom() const { return rampCustom; }
    qk::Color defaultTraceColour() const { return defaultTrace; }

private:
    void build();
    void buildToolbar();
    void buildStage();
    void buildControls();
    ZRWidget* makeControl(Setting k);
    void buildRecorderUi();
    void closeSettingsPanel(bool animate);
    void closeRecorderPanel();
    bool isInside(ZRWidget* target, const ZRWidget* area) const;
    void onWidgetInvokeEvent(ZRWidget* w, const WidgetEvent& event, bool& handled);
    bool onConfirmEvent(const WidgetEvent& event);
    bool onChanged(const WidgetEvent& event);
    bool onClick(ZRWidget* target);
    void followScope();

    // Runs write with the controls' Changed events swallowed.
    template <typename Write> void quietly(Write write) {
        const bool was = suppress;
        suppress = true;
        write();
        suppress = was;
    }
    // Writes into a control with its Changed events swallowed.
    void putValue(Setting k, double v);
    void putGradient(Setting k, const qk::Gradient& g);
    void putColour(Setting k, qk::Color c);
    // A trace gradient into its button and the phosphor layer.
    void putTrace(int trace, const qk::Gradient& g);
    void decodeRecord(const anlv::Record& r, Mode m);
    const qk::Gradient& gradientOf(Setting k) const;
    bool isOn(Setting k) const { return controlValue(k) >= 0.5; }
    int indexOf(Setting k) const;
    void setChipEnabled(Setting k, bool on);
    void applyValueLimits();

    Parts widgets;
    ZRAnalyzerOverlay* overlays[3] = {};
    ZRWidget* controls[analyzer::kControlCount] = {};
    int labelChars[3] = {};
    Mode current = kAllModes;
    bool settingsOpen = false;
    bool recorderOpen = false;
    bool confirmOpen = false;
    bool windowChrome = false;
    bool cardsFloat = false;
    bool suppress = false;
    bool rampCustom = false;
    int changes = 0;
    qk::RectT<int> windowButtonsRect{0, 0, 0, 0};
    qk::ImmutableString defaultRecordingFolder;
    int lastClockSecond = -1;
    WidgetSafePtrT<ZRAnalyzerCardLayer> cards;
    VisualizerAudioSource* source = nullptr;
    qk::Color defaultTrace = qk::Color(0xFFFFFFFFu);
    WidgetColorCache traceKey;
    uint32_t seenViewChanges = 0;
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> invokeSlot;
    LookSet lookSets[3];
    qk::ImmutableString lookRoot;
    // What loadSettings read besides the controls.
    Mode pendingMode = kSpectrum;
    std::string pendingLook[3];
    std::optional<std::string> pendingFolder;
};

} // namespace zr
