#pragma once

#include <QString>

namespace quorvel {

// The folder with routes.json and the demo data, as the source tree has it. Only one unit knows the
// path, so the rest of the demo compiles the same wherever the checkout lies.
QString demoDataDir();

} // namespace quorvel
