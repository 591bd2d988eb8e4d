#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace quorvel::testing {

// Gives this test program a runtime folder of its own (private to the user, as the application
// requires). Test programs run side by side share the session's, and with it the folder of opened
// documents, which some of them empty while another is saving into it.
inline void usePrivateRuntimeFolder()
{
    static QTemporaryDir folder;
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
}

} // namespace quorvel::testing
