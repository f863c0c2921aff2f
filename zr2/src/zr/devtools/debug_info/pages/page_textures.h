#pragma once

#include "qk/container/signal.h"
#include "zr/animation/touch_gesture_decoder.h"
#include "zr/containers/zr_base_window.h"
#include "zr/devtools/debug_info/pages/texture_source.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zr {

class TextureBackgroundButton;
class TextureScrollContainer;
class ZRLabel;
class ZRListView;
class ZRSlider;

// The "Textures" tab: every texture of the renderer with its size, memory
// and format, a zoomable view of the selected one over a chosen background
// (double-click or double-tap toggles between 100 % and fitting the view,
// two fingers pinch and pan), and "Save Atlas", which writes the shared
// texture atlas to a PNG file. While shown the list is refreshed every
// frame.
class PageTextures : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageTextures, ZRWindowPanel)

public:
    PageTextures();
    ~PageTextures() override;

    void updateSource();
    void setTexture(uint16_t handle);
    uint16_t getShownTexture() const { return shownTexture; }
    // The atlas's pixels as a PNG file with one channel per stored byte,
    // saved as replaceFile saves; false, with the reason in whyNot, when
    // there is no atlas or the file cannot be written (the old file stays).
    static bool saveAtlas(std::string_view path, std::string* whyNot = nullptr);
    // saveAtlas, telling the user in a message over the page when it fails.
    void saveAtlasAndReport(std::string_view path);
    void openSaveAtlasDialog();
    void doubleTap();
    void pinchZoomEnded();

    TextureSource& getSource() { return source; }
    ZRListView* getList() const { return list; }
    ZRLabel* getTotalLabel() const { return totalLabel; }
    ZRLabel* getSizeLabel() const { return sizeLabel; }
    TextureScrollContainer* getScrollContainer() const { return scroll; }
    TextureBackgroundButton* getBackgroundButton() const { return backgroundButton; }
    ZRSlider* getZoomSlider() const { return zoomSlider; }
    bool isListening() const { return frameSlot.isConnected(); }

    bool onEvent(const WidgetEvent& event) override;
    void onVisibilityChanged() override;
    void onProcess(const ProcessProps&) override {}

private:
    void onFrame() { updateSource(); }
    void selectShownTexture();
    void setZoomFromSlider(double position, qk::Vec2T<int> anchor);

    qk::Slot<> frameSlot;
    uint16_t shownTexture = 0xFFFF;
    TextureSource source;
    TextureScrollContainer* scroll = nullptr;
    ZRListView* list = nullptr;
    ZRLabel* sizeLabel = nullptr;
    ZRLabel* totalLabel = nullptr;
    ZRSlider* zoomSlider = nullptr;
    TextureBackgroundButton* backgroundButton = nullptr;
    TouchGestureDecoder gestures;
};

} // namespace zr
