#include "view_controller.h"

#include "core/platform/engine.h"
#include "core/platform/engine_view.h"

#include <cstdio>

namespace quorvel {

ViewController::ViewController(int width, int height, const EngineProject& project)
{
    auto engine = std::make_unique<Engine>(project, width, height);
    if (!engine->run()) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fprintf(stderr, "  %s\n", qPrintable(engine->lastError()));
        return;
    }
    _engine = std::move(engine);
}

ViewController::~ViewController() = default;

EngineView* ViewController::view() const
{
    return _engine ? _engine->view() : nullptr;
}

} // namespace quorvel
