#include "core/pip/pip_controller.h"

namespace quorvel {

PipController& PipController::instance()
{
    static PipController controller;
    return controller;
}

} // namespace quorvel
