#pragma once

#include "core/platform/engine_project.h"
#include "native_window.h"

#include <memory>

namespace quorvel {

class ViewController;

// The main window whose content is the engine's view: it starts the engine with the application
// library, registers the platform plug-ins and shows itself once the engine has drawn a frame.
class HostWindow : public NativeWindow {
    Q_OBJECT
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

    ViewController* viewController() const { return _controller.get(); }

Q_SIGNALS:
    void shown();

protected:
    bool OnCreate() override;
    void OnWindowDestroyed() override;
    bool HandleMessage(QEvent* event) override;

private:
    void _onFirstFrame();

    EngineProject _project;
    std::unique_ptr<ViewController> _controller;
};

} // namespace quorvel
