#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// An answer whose shape a reader cannot accept at all (a list that is neither a list nor null). The
// operation that asked for it fails as if the request had failed.
class UnreadableAnswer : public std::runtime_error {
public:
    explicit UnreadableAnswer(const std::string& what) : std::runtime_error(what) {}
};

} // namespace quorvel
