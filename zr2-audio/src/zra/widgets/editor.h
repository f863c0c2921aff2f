#pragma once

#include "zra/core/param_menu_request.h"

#include <cstdint>

namespace zr {
class ZRWidget;
}

namespace zra {

struct EditorContext;

// A plug-in's editor: builds its widget content inside a host widget, is
// driven once per UI frame and hears of parameter changes and parameter
// context menus from the binder. UI thread only.
class Editor {
public:
    enum class CvJackMark : uint8_t { None = 0, Source = 1, Target = 2 };

    // How CV cords are drawn; kept for the interface, nothing here draws them.
    struct CvCordStyle {
        float sag = 0.22f;
        float width = 0.34f;
        float shadow = 0.07f;
        uint8_t red = 0x18;
        uint8_t green = 0x18;
        uint8_t blue = 0x18;
        uint8_t highlight = 0x00;
        uint8_t alpha = 0x70;
    };

    virtual ~Editor() = default;

    // The root of the new content, or null on failure.
    virtual zr::ZRWidget* createContent(EditorContext& context) = 0;
    virtual void destroyContent() = 0;
    // The parameter at paramIndex now holds value (host, preset or MIDI).
    virtual void paramChanged(uint32_t paramIndex, float value);
    virtual void update() = 0;
    // Writes up to maxItems entries of the editor's own for a parameter's
    // context menu; answers how many it wrote.
    virtual uint32_t paramMenu(uint32_t paramIndex, ParamMenuItem* items, uint32_t maxItems);
    // The user picked one of the editor's own entries (id below 0xFFFF0000).
    virtual void paramMenuChosen(uint32_t paramIndex, uint32_t itemId);
    virtual zr::ZRWidget* cvJack(bool output, uint16_t jack);
    virtual CvCordStyle cvCordStyle() const;
    virtual bool markCvJack(bool output, uint16_t jack, CvJackMark mark);
    virtual zr::ZRWidget* pinButton();
};

// The instrument's editor; the caller owns it.
Editor* createEditor();

} // namespace zra
