#include "host_window.h"

#include "core/platform/engine.h"
#include "core/platform/engine_view.h"
#include "plugin_registrant.h"
#include "view_controller.h"

#include <QEvent>
#include <cstdio>

namespace quorvel {

HostWindow::HostWindow(const EngineProject& project) : _project(project)
{
}

HostWindow::~HostWindow()
{
    _controller.reset();
}

bool HostWindow::OnCreate()
{
    if (!NativeWindow::OnCreate())
        return false;

    const QRect frame = ClientArea();
    _controller.reset();
    _controller = std::make_unique<ViewController>(frame.width(), frame.height(), _project);
    if (!_controller->engine() || !_controller->view())
        return false;
    RegisterPlatformPlugins(_controller->engine());
    EmbedContent(_controller->view());
    _controller->engine()->setNextFrameCallback([this] { _onFirstFrame(); });
    // Ask for a frame now, in case the engine drew its first one before the callback was set.
    _controller->engine()->forceRedraw();
    return true;
}

void HostWindow::_onFirstFrame()
{
    ShowNormal();
    // The frame that counts for a person (and for the start-up benchmark) is the first one painted in
    // the shown window, which showing it has just asked for.
    if (qEnvironmentVariableIsSet("QUORVEL_PRINT_FIRST_FRAME") && _controller && _controller->engine()) {
        _controller->engine()->setNextFrameCallback([] {
            std::fputs("quorvel: first frame\n", stdout);
            std::fflush(stdout);
        });
    }
    Q_EMIT shown();
}

void HostWindow::OnWindowDestroyed()
{
    _controller.reset();
}

bool HostWindow::HandleMessage(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange && _controller && _controller->engine())
        _controller->engine()->reloadSystemFonts();
    return NativeWindow::HandleMessage(event);
}

} // namespace quorvel
