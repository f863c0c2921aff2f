#include "zradevice/jack_thread_name.h"

#include <pthread.h>

namespace zr {

namespace {

thread_local bool tProcessNamed = false;

// On the calling thread glibc sets the name through prctl alone.
void nameThisThread(char const* name) { pthread_setname_np(pthread_self(), name); }

} // namespace

void nameJackThread(void*) { nameThisThread(kJackLibThreadName); }

void nameJackProcessThread(char const* name) {
    if (tProcessNamed) return;
    tProcessNamed = true;
    nameThisThread(name);
}

} // namespace zr
