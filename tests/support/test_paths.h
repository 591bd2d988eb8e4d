#pragma once

#include <QString>

namespace quorvel::testing {

// A path the program's build handed it by name (quorvel_test_paths in cmake/QuorvelHelpers.cmake):
// a script or data folder of the checkout, a helper program or library of the build. An unknown name
// ends the program with a message.
const char* testPathText(const char* name);

inline QString testPath(const char* name)
{
    return QString::fromUtf8(testPathText(name));
}

} // namespace quorvel::testing
