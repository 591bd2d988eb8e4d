#pragma once

#include <QString>

namespace quorvel {

// One tab of a segmented tab row: the value it stands for and the text it shows (already looked up).
struct AppTab {
    QString value;
    QString label;
};

} // namespace quorvel
