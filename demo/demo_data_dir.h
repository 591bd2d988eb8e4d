#pragma once

#include <QString>

namespace quorvel {

// The folder with routes.json and the demo data, as the source tree has it. Only one unit knows the
// path, so the rest of the demo compiles the same wherever the checkout lies; it includes nothing, so
// that compiling it again in every checkout costs next to nothing.
const char* demoDataDirText();

inline QString demoDataDir()
{
    return QString::fromUtf8(demoDataDirText());
}

} // namespace quorvel
