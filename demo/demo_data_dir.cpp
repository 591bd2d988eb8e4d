#include "demo_data_dir.h"

namespace quorvel {

QString demoDataDir()
{
    return QStringLiteral(QUORVEL_DEMO_DATA_DIR);
}

} // namespace quorvel
