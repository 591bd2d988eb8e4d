#include "app/app_startup.h"
#include "core/platform/engine.h"
#include "core/util/async.h"

// The application library's one entry, called by the engine on the UI thread. The host's command-line
// arguments are in the engine's project; the application does not read them.
extern "C" Q_DECL_EXPORT void quorvel_main(quorvel::Engine* engine)
{
    quorvel::spawn(quorvel::runApplication(*engine));
}
