#pragma once

#include "zr/object/typed_object.h"

namespace zr {

class Context;
class DrawList;
struct Viewport;
struct InitConfig;

enum class AppCloseSource : int { Window = 0, Quit = 1 };

// Base of the program's application object, created by the first registered
// ApplicationFactory and driven through its life-cycle calls on the UI thread.
class BaseApplication : public TypedObject {
    ZR_TYPED_OBJECT(BaseApplication, TypedObject)

public:
    explicit BaseApplication(Context* context) : context(context) {}

    // Last chance to edit the InitConfig; called before ProcessEnv reads it.
    virtual void onConfigureProcessInit(InitConfig&) {}
    virtual void onInitialize() = 0;
    virtual void onShutdown() = 0;
    virtual void onClose(bool& cancel) = 0;
    virtual void onClose(AppCloseSource, bool& cancel) { onClose(cancel); }
    virtual void onReopen() {}
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void onFrame() {}
    virtual void onPaint(DrawList*, Viewport*) {}
    virtual void onOpenFiles(int, const char* const*) {}

    Context* context;
};

// Makes the application object. Factories form a process-wide list; the most
// recently registered is asked first.
class ApplicationFactory {
public:
    virtual ~ApplicationFactory() = default;
    virtual TypedObject* createApp(Context* context) = 0;

    void registerFactory() {
        next = ms_first;
        ms_first = this;
    }
    // Takes the factory out of the list (for factories that do not live as
    // long as the process).
    void unregisterFactory();
    static ApplicationFactory* getFirst() { return ms_first; }
    ApplicationFactory* getNext() const { return next; }

    static inline ApplicationFactory* ms_first = nullptr;

private:
    ApplicationFactory* next = nullptr;
};

} // namespace zr
