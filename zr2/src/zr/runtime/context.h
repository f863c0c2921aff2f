#pragma once

#include "zr/runtime/context_options.h"
#include "zr/runtime/log_sink_debug_out.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/message_handler_private.h"

#include <cstdint>
#include <memory>

namespace zr {

class BaseApplication;
class ProcessEnv;
class TypedObject;

// One independent user interface of the process. For now it holds what the
// runtime's services need of it: its delayed-message queue, its logger with
// the memory and debug-output sinks, its application object and the frame
// bookkeeping the system facade reads. Viewports, input state, managers and
// the frame itself join it later.
class Context {
public:
    // Builds a context; it is current during construction, then the context
    // that was current before is again (or the new one stays current).
    static Context* create(ProcessEnv* env, uint16_t handle, void* userData);
    // Deletes the application and the pending state; restores the previously
    // current context unless that was ctx.
    static void destroy(Context* ctx);

    // Attaches the debug-output sink and raises the logger to Info.
    void initialize();
    void finalize();

    ProcessEnv* const env;
    // Declared before every handler that binds to it.
    MessageHandlerPrivate messages;
    Logger logger;
    LogSinkDebugOut debugOutSink{LogLevel::Trace};
    std::unique_ptr<LogSinkMemory> memorySink;

    uint16_t handle = 0xFFFF;
    void* instanceData = nullptr;
    TypedObject* app = nullptr;
    BaseApplication* appBase = nullptr;

    ContextOptions options;
    uint64_t frameId = 0;
    bool inFrame = false;
    bool initialized = false;
    bool quitRequested = false;
    int immediateFrames = 0;
    double renderTime = 0.0;
    double renderDeltaTime = 1.0 / 60.0;

private:
    explicit Context(ProcessEnv* env);
    ~Context();
};

} // namespace zr
