#include "core/platform/engine.h"

// An application that never builds its interface: the window must stay hidden.
extern "C" Q_DECL_EXPORT void quorvel_main(quorvel::Engine*)
{
}
