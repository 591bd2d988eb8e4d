#pragma once

#include <initializer_list>

// The choices a json:: reader is given (json_read.h): the keys it tries, and how it reads flags and
// numbers that come as text. The rules every reader follows (json_rules.h) take them too.
namespace quorvel::json {

// Alternative names of one value, tried in order.
using Keys = std::initializer_list<const char*>;

enum class FlagText {
    JsonTrueOnly,     // only the JSON value true
    AlsoTextTrue,     // also the text "true" and the number 1
    TextIgnoringCase, // also text equal to "true" in any letter case; numbers are no flags
};

enum class NumberText {
    Parsed,  // numeric text counts ("3" gives 3)
    Ignored, // only JSON numbers count
};

} // namespace quorvel::json
