/*
 * Frees what the message's two values own, firstValue before secondValue.
 */
#include "zr/object/message_data.h"

namespace zr {

MessageData::~MessageData() {
    firstValue.setNull();
    secondValue.setNull();
}

} // namespace zr
