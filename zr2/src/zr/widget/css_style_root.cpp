/*
 * Gives a widget subtree a style context of its own and keeps it in step with the context outside.
 * Loading or adding a sheet, or syncing with inheritance on, creates the context on demand through
 * ensureContext(). Changes to the sheets or to the inherited providers are followed by
 * invalidation of the subtree. syncedVersion holds the outer version last copied, and methods that
 * disturb the providers reset it to 0 to ask for a new copy. publishedVersion likewise limits
 * publishing to context versions not yet handled. Adopted contexts are left out of both.
 */
#include "zr/widget/css_style_root.h"

#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/theme_sheet.h"
#include "zr/widget/css_node_widget.h"
#include "zr/widget/zr_widget.h"

#include <string>

namespace zr {

namespace {

void deleteContext(void*, css::StyleContext* context) {
    delete context;
}

css::StyleContext* newStyleContext() {
    if (ProcessEnv* env = ZRSystem::getProcessEnv()) return env->createStyleContext();
    // Without a process environment the context deletes itself when its
    // last reference goes.
    auto* context = new css::StyleContext;
    context->destroyOwned = &deleteContext;
    return context;
}

// The style context of the current UI context, as the runtime reports it.
css::StyleContext* currentUiStyleContext() {
    auto current = css::styleEnvironment().currentContext;
    return current != nullptr ? current() : nullptr;
}

// Exact comparison is enough, since matching metrics come from copyMetrics() and not from a
// calculation.
bool sameMetrics(const css::StyleContext& a, const css::StyleContext& b) {
    return a.baseFontSize == b.baseFontSize && a.dpi == b.dpi && a.exRatio == b.exRatio &&
           a.chRatio == b.chRatio;
}

void copyMetrics(css::StyleContext& to, const css::StyleContext& from) {
    to.baseFontSize = from.baseFontSize;
    to.dpi = from.dpi;
    to.exRatio = from.exRatio;
    to.chRatio = from.chRatio;
}

// The whole file, from the file system's memory when it has it.
bool readWholeFile(std::string_view path, std::string& buffer, std::string_view& text, bool warn) {
    File file;
    if (!file.openRead(FilePath(path))) {
        if (warn)
            ZRSystem::getLogger().logPrintf(LogLevel::Warning, "CSSStyleRoot: failed to open CSS file \"%.*s\"",
                                            int(path.size()), path.data());
        return false;
    }
    const uint64_t size = file.size();
    if (size < 1) return false;
    const auto [data, length] = file.getMemoryFileData();
    if (data != nullptr && length >= size) {
        text = std::string_view(reinterpret_cast<const char*>(data), size_t(size));
        return true;
    }
    buffer.assign(size_t(size), '\0');
    // Items are one byte each, so a smaller count means a short read, which fails as a whole
    // instead of yielding a cut-off sheet.
    if (file.read(buffer.data(), 1, buffer.size()) < buffer.size()) return false;
    // The view points into the caller's buffer, which has to outlive it.
    text = buffer;
    return true;
}

bool importResolver(void*, std::string_view path, qk::ImmutableString& text) {
    std::string buffer;
    std::string_view content;
    // A missing import is not logged here; the caller learns of it from the false result.
    if (!readWholeFile(path, buffer, content, false)) return false;
    text = qk::ImmutableString(content);
    return true;
}

void stopAnimationsAndTransitions(ZRWidget* w) {
    if (w == nullptr) return;
    w->clearCSSAnimations();
    w->clearCSSTransitions();
    for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling())
        stopAnimationsAndTransitions(c);
}

} // namespace

void CSSStyleRoot::giveContext(ZRWidget& w, css::StyleContext* ctx, bool reference) {
    css::installWidgetCSSNodeHooks();
    css::CSSNode& node = w.getCSSNode();
    css::StyleContext* previous = node.styleContext;
    // The style table belongs to the previous context, so it goes back there before the node is
    // switched to the new one.
    if (node.styleTable != nullptr && previous != nullptr) previous->releaseNodeStyleTable(node);
    node.styleTable = nullptr;
    node.validStamp = 0;
    node.styleContext = ctx;
    // The widget keeps its own reference while it roots a style context.
    w.setFlag(wflag::kStyleRoot, true);
    w.invalidateCSS();
    w.refreshCSSBloomBits();
    for (ZRWidget* c = w.getFirstChild(); c; c = c->getNextSibling())
        c->propagateStyleContextRecursive(ctx);
    if (!reference) return;
    // The new reference is taken before the old one goes, so that giving the same context again
    // cannot drop its last reference in between.
    if (ctx != nullptr) ctx->addRef();
    if (previous != nullptr) previous->release();
}

// Overwrites the pointer without releasing what was held, so context must be null on entry.
// ensureContext() returns early otherwise, and adoptContext() releases first.
void CSSStyleRoot::hold(css::StyleContext* ctx) {
    context = ctx;
    if (ctx != nullptr) ctx->addRef();
}

void CSSStyleRoot::takeContext(ZRWidget& w, css::StyleContext* ctx) {
    hold(ctx);
    giveContext(w, ctx, true);
}

void CSSStyleRoot::propagateContextToSubtree(ZRWidget& w, css::StyleContext* ctx) {
    giveContext(w, ctx, false);
}

void CSSStyleRoot::ensureContext(ZRWidget& w) {
    if (context != nullptr) return;
    css::StyleContext* created = newStyleContext();
    // Looked up before takeContext() replaces the widget's pointer. The order is the widget's
    // present context, then the parent's, then the current UI context; with none of them the new
    // context keeps its default metrics.
    css::StyleContext* outer = w.getStyleContext();
    if (outer == nullptr && w.getParent() != nullptr) outer = w.getParent()->getStyleContext();
    if (outer == nullptr) outer = currentUiStyleContext();
    if (outer != nullptr && !sameMetrics(*created, *outer)) {
        copyMetrics(*created, *outer);
        created->onCascadeInputChanged();
    }
    adopted = false;
    takeContext(w, created);
}

void CSSStyleRoot::adoptContext(ZRWidget& w, css::StyleContext* ctx) {
    // Adopting the context already held changes nothing, so one created by ensureContext() keeps
    // being synchronised and published.
    if (ctx == nullptr || ctx == context) return;
    // Drops the root's reference only. The widget's own reference to the old context is exchanged
    // in giveContext().
    release();
    adopted = true;
    takeContext(w, ctx);
}

void CSSStyleRoot::detach(ZRWidget& w) {
    if (context == nullptr) return;
    css::CSSNode& node = w.getCSSNode();
    if (node.styleTable != nullptr && node.styleContext != nullptr)
        node.styleContext->releaseNodeStyleTable(node);
    node.styleTable = nullptr;
    node.validStamp = 0;
    // This pointer carries the widget's reference. It is released only after the children have let
    // go of the context, because they hold no references of their own. The release() further down
    // then drops the root's.
    css::StyleContext* widgetsContext = node.styleContext;
    node.styleContext = nullptr;
    w.invalidateCSS();
    for (ZRWidget* c = w.getFirstChild(); c; c = c->getNextSibling())
        c->propagateStyleContextRecursive(nullptr);
    if (widgetsContext != nullptr) widgetsContext->release();
    release();
    adopted = false;
    syncedVersion = 0;
    publishedVersion = UINT32_MAX;
}

bool CSSStyleRoot::loadCSS(ZRWidget& w, std::string_view path, css::StyleProviderPriority priority) {
    std::string buffer;
    std::string_view text;
    if (!readWholeFile(path, buffer, text, true)) return false;
    return loadCSSFromString(w, text, priority);
}

bool CSSStyleRoot::loadCSSFromString(ZRWidget& w, std::string_view text,
                                     css::StyleProviderPriority priority) {
    ensureContext(w);
    auto* sheet = new css::StyleSheet;
    const bool parsed =
        css::CSSParser::parse(text, *sheet, context, &importResolver, nullptr, false, nullptr);
    // The context becomes the owner of the sheet allocated here, whether or not parsing succeeded.
    context->addProvider(sheet, priority, true);
    context->invalidateAll(w.getCSSNode());
    // Makes the next sync add the inherited providers again after the list has changed, even if
    // the outer version is the same.
    if (inheritCSS) syncedVersion = 0;
    return parsed;
}

void CSSStyleRoot::addSheet(ZRWidget& w, css::StyleSheet* sheet, css::StyleProviderPriority priority,
                            bool owned) {
    ensureContext(w);
    context->addProvider(sheet, priority, owned);
    context->invalidateAll(w.getCSSNode());
    if (inheritCSS) syncedVersion = 0;
}

void CSSStyleRoot::clearCSS(ZRWidget& w) {
    stopAnimationsAndTransitions(&w);
    if (context != nullptr) {
        context->invalidateSubtreeVersions(w.getCSSNode());
        context->reset();
    } else {
        // Without a context there are no versions to invalidate, so the widgets are marked dirty
        // one by one.
        invalidateSubtreeCSS(&w);
    }
    syncedVersion = 0;
}

void CSSStyleRoot::invalidateSubtreeCSS(ZRWidget* w) {
    if (w == nullptr) return;
    w->invalidateCSS();
    for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling())
        invalidateSubtreeCSS(c);
}

void CSSStyleRoot::setInheritCSS(ZRWidget& w, bool on) {
    if (inheritCSS == on) return;
    inheritCSS = on;
    // Switching on only marks the subtree dirty; the providers arrive with the next sync.
    // Switching off has to remove providers here if some were inherited.
    if (on || context == nullptr || context->inheritFrom == nullptr) {
        invalidateSubtreeCSS(&w);
    } else {
        // Running animations and transitions may stem from rules that are about to go.
        stopAnimationsAndTransitions(&w);
        context->clearInheritedProviders();
        context->setInheritFrom(nullptr);
        context->invalidateAll(w.getCSSNode());
    }
    syncedVersion = 0;
}

void CSSStyleRoot::syncFromOuter(ZRWidget& w) {
    if (adopted) return;
    css::StyleContext* outer = nullptr;
    if (w.getParent() != nullptr) {
        outer = w.getParent()->getStyleContext();
        // Returning here differs from passing null on, which would strip the inherited providers.
        // A parent that has no context yet leaves the earlier state in place, and the UI context
        // is consulted only for a widget without a parent.
        if (outer == nullptr) return;
    } else {
        outer = currentUiStyleContext();
        if (outer == nullptr) return;
    }
    syncInheritedFromOuter(w, outer);
}

void CSSStyleRoot::syncInheritedFromOuter(ZRWidget& w, css::StyleContext* outer) {
    // A context must not inherit from itself, so an outer context equal to this one is handled
    // below like no outer context.
    if (outer != nullptr && inheritCSS && outer != context) {
        // With syncedVersion 7 and the outer context still at 7 nothing is done; once it reaches
        // 8, everything below is copied again.
        if (context != nullptr && context->inheritFrom == outer && outer->version == syncedVersion) return;
        ensureContext(w);
        // Only a change to a different outer context stops animations; a new version of the same
        // one lets them run on.
        if (context->inheritFrom != nullptr && context->inheritFrom != outer)
            stopAnimationsAndTransitions(&w);
        // Cleared first, so that repeated syncs do not pile up the same providers.
        context->clearInheritedProviders();
        context->setInheritFrom(outer);
        context->setColorScheme(outer->colorScheme);
        context->setContrastPreference(outer->contrastPreference);
        context->setReducedMotion(outer->reducedMotion);
        if (!sameMetrics(*context, *outer)) {
            copyMetrics(*context, *outer);
            context->onCascadeInputChanged();
        }
        context->addInheritedProviders(outer->providers);
        syncedVersion = outer->version;
        context->invalidateAll(w.getCSSNode());
        return;
    }
    // Reached with inheritance off, no outer context or the outer context being this one: whatever
    // was inherited earlier is taken out.
    if (context != nullptr && context->inheritFrom != nullptr) {
        stopAnimationsAndTransitions(&w);
        context->clearInheritedProviders();
        context->setInheritFrom(nullptr);
        context->invalidateAll(w.getCSSNode());
    }
    syncedVersion = 0;
}

void CSSStyleRoot::publishRootStyle(ZRWidget& w) {
    // Runs at most once in a row for the same version. The initial UINT32_MAX lets the first call
    // through for any other version number.
    if (adopted || context == nullptr || context->version == publishedVersion) return;
    publishedVersion = context->version;
    const css::StyleTable* table = w.getCSSNode().styleTable;
    if (const css::ComputedStyle* base = table ? table->baseStyle() : nullptr) {
        // The colour is replaced only if the widget sets its own, while the font values are taken
        // over in either case.
        if (base->hasOwnColor) context->rootStyle.color = base->color;
        context->rootStyle.fontWord = base->fontSpec;
        context->rootStyle.fontFamily = base->fontFamily;
    }
    // Also runs when the widget has no base style yet, using the root style as it stands.
    css::applyRootStyleVariables(context->rootStyle, context->variables);
}

void CSSStyleRoot::release() {
    css::StyleContext* held = context;
    // Cleared before the reference goes, so nothing that runs during the release finds the old
    // pointer here. A second call does nothing.
    context = nullptr;
    if (held != nullptr) held->release();
}

} // namespace zr
