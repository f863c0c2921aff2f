#pragma once

#include "zr/resource/parser/parser_position.h"

#include <string_view>

namespace zr {

class ZRValue;

// Receiver of the parser's events. onToken may move the value's content out;
// whatever stays in it is dropped by the parser afterwards.
class ParserTarget {
public:
    virtual ~ParserTarget() = default;
    virtual void onError(const ParserPosition& position, std::string_view message) = 0;
    virtual void onComment(const ParserPosition& position, std::string_view text) = 0;
    virtual void onToken(const ParserPosition& position, std::string_view name, ZRValue& value) = 0;
    // The following tokens belong to the last token delivered.
    virtual void enter() = 0;
    // Back up one level.
    virtual void leave() = 0;
};

} // namespace zr
