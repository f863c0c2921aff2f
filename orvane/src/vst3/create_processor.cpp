#include "engine/orvane_dsp.h"

namespace zra {

// The plug-in shells' processor factory: the instrument's sound engine.
Processor* createProcessor() {
    return new orvane::OrvaneDSP;
}

} // namespace zra
