#pragma once

#include "core/platform/engine_project.h"

#include <memory>

namespace quorvel {

class Engine;
class EngineView;

// Creates and runs the engine for a project; when that fails it has no engine and no view.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();

    Engine* engine() const { return _engine.get(); }
    EngineView* view() const;

private:
    std::unique_ptr<Engine> _engine;
};

} // namespace quorvel
