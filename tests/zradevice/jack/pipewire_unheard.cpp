#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// The program as it runs where PipeWire serves JACK but cannot be heard
// itself: while ZRTEST_PIPEWIRE_UNHEARD is set, the thread loop that the
// program's own PipeWire reader asks for ("zr-pipewire") is not made, so
// it tells stopped engines from undos by the links it asks for alone.
// PipeWire's libjack, which makes loops of other names, goes on as ever.
// Linked into a test program, or preloaded into another one.

struct pw_thread_loop;
struct spa_dict;

extern "C" pw_thread_loop* pw_thread_loop_new(const char* name, const spa_dict* props) {
    using Make = pw_thread_loop* (*)(const char*, const spa_dict*);
    static Make const real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "pw_thread_loop_new"));
    if (name != nullptr && std::strcmp(name, "zr-pipewire") == 0 && std::getenv("ZRTEST_PIPEWIRE_UNHEARD") != nullptr)
        return nullptr;
    return real != nullptr ? real(name, props) : nullptr;
}
