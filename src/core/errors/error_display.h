#pragma once

namespace quorvel {

// How a report tells the user about an error.
enum class ErrorDisplay {
    none,          // nothing is shown
    referenceOnly, // a short bottom message with the reference notice
    fullMessage,   // a short bottom message with the full sentence that contains the reference
};

} // namespace quorvel
