#include "zradevice/jack_thread_name.h"

#include <pthread.h>

namespace zr {

// On the calling thread glibc sets the name through prctl alone.
void nameJackThread(void* name) { pthread_setname_np(pthread_self(), static_cast<char const*>(name)); }

} // namespace zr
