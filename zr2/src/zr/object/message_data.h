#pragma once

#include "zr/object/typed_object.h"
#include "zr/object/zr_value.h"

namespace zr {

// The typed payload that travels with a delayed message: two values, both
// null at first. The message owns it once posted; whatever the values own
// goes with it.
class MessageData : public TypedObject {
    ZR_TYPED_OBJECT(MessageData, TypedObject)

public:
    MessageData() = default;
    ~MessageData() override;
    MessageData(MessageData const&) = delete;
    MessageData& operator=(MessageData const&) = delete;

    ZRValue firstValue;
    ZRValue secondValue;
};

} // namespace zr
