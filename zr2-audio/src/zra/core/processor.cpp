#include "zra/core/processor.h"

namespace zra {

// Out of line so that the vtable has one home.
Processor::~Processor() = default;

} // namespace zra
