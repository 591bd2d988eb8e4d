#pragma once

#include <QString>
#include <exception>

namespace quorvel {

// The one test for "the server cannot be reached". Time-outs and connection errors of the HTTP client,
// and its bad answers 408, 500, 502, 503 and 504, are; certificate failures and cancelled requests are
// not. Other errors are when they are socket errors or time-outs or their text reads like a network
// failure. Never throws.
bool isConnectivityFailure(std::exception_ptr error);

// True when the text, in lower case, names a network failure ("connection refused", "timed out", ...).
// An empty text does not.
bool looksLikeNetworkFailure(const QString& text);

} // namespace quorvel
