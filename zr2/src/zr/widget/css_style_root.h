#pragma once

#include "zr/styling/css/style_context.h"

#include <cstdint>
#include <string_view>

namespace zr {

class ZRWidget;

// Gives one widget subtree a style context of its own: its own sheets,
// caches and version, optionally inheriting the providers and preferences
// of the context outside it. Every operation takes the widget that carries
// the root. The root holds one reference on its context and the widget
// another; the widgets below share the pointer without references.
struct CSSStyleRoot {
    CSSStyleRoot() = default;
    CSSStyleRoot(const CSSStyleRoot&) = delete;
    CSSStyleRoot& operator=(const CSSStyleRoot&) = delete;
    ~CSSStyleRoot() { release(); }

    // Holds ctx (one reference) and gives it to the subtree (another, for w).
    void takeContext(ZRWidget& w, css::StyleContext* ctx);
    // Gives ctx to the subtree without touching any reference count.
    static void propagateContextToSubtree(ZRWidget& w, css::StyleContext* ctx);
    // Creates the context when there is none, with the outer metrics.
    void ensureContext(ZRWidget& w);
    // Uses a context owned elsewhere: no synchronisation, no publication.
    void adoptContext(ZRWidget& w, css::StyleContext* ctx);
    // Takes the subtree off the root's context.
    void detach(ZRWidget& w);

    // Reads a sheet through the virtual file system; false with a warning
    // when the file cannot be opened, false when it is empty or short.
    bool loadCSS(ZRWidget& w, std::string_view path, css::StyleProviderPriority priority);
    // The parser's result; the sheet is added even with errors.
    bool loadCSSFromString(ZRWidget& w, std::string_view text, css::StyleProviderPriority priority);
    void addSheet(ZRWidget& w, css::StyleSheet* sheet, css::StyleProviderPriority priority, bool owned);
    void clearCSS(ZRWidget& w);
    static void invalidateSubtreeCSS(ZRWidget* w);

    void setInheritCSS(ZRWidget& w, bool on);
    // Once per CSS update: follows the outer context when it moved.
    void syncFromOuter(ZRWidget& w);
    void syncInheritedFromOuter(ZRWidget& w, css::StyleContext* outer);
    // Copies the root widget's colour and font into the context's root
    // style when the context moved since the last time.
    void publishRootStyle(ZRWidget& w);

    // Drops the held reference.
    void release();

    css::StyleContext* context = nullptr;
    uint32_t syncedVersion = 0;
    uint32_t publishedVersion = UINT32_MAX;
    bool inheritCSS = false;
    bool adopted = false;

private:
    static void giveContext(ZRWidget& w, css::StyleContext* ctx, bool reference);
    void hold(css::StyleContext* ctx);
};

} // namespace zr
