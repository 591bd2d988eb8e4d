#include "core/platform/engine.h"

#include "core/platform/engine_view.h"
#include "core/platform/plugin_registrar.h"

#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <cstdio>

namespace quorvel {

Engine::Engine(const EngineProject& project, int width, int height) : _project(project), _view(new EngineView)
{
    _view->resize(width, height);
    connect(_view.data(), &EngineView::frameDrawn, this, &Engine::_onFrameDrawn);
}

Engine::~Engine()
{
    _registrars.clear();
    // Once embedded, the host's window owns the view; an unembedded view is ours to delete.
    if (_view && !_view->parent())
        delete _view.data();
    // The application library stays loaded: its objects may still be referenced until the process ends.
}

bool Engine::run()
{
    if (_entry)
        return true;
    _library = std::make_unique<QLibrary>(_project.aotLibraryPath);
    _library->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!_library->load()) {
        _error = _library->errorString();
        return false;
    }
    _entry = reinterpret_cast<EntryPoint>(_library->resolve(kEntryPointSymbol));
    if (!_entry) {
        _error = _library->errorString();
        return false;
    }
    // The application's entry runs on the event loop, after the host has registered its plug-ins.
    QTimer::singleShot(0, this, [this] { _entry(this); });
    return true;
}

EngineView* Engine::view() const
{
    return _view.data();
}

PluginRegistrar* Engine::registrarForPlugin(const QString& pluginName)
{
    if (!isRunning()) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return nullptr;
    }
    _registrars.push_back(std::make_unique<PluginRegistrar>(pluginName, this, _view.data()));
    return _registrars.back().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    _nextFrameCallbacks.push_back(std::move(callback));
}

void Engine::forceRedraw()
{
    if (_view)
        _view->forceRedraw();
}

void Engine::reloadSystemFonts()
{
    // Re-applying the application font makes every widget re-resolve its font against the current set.
    QApplication::setFont(QApplication::font());
    if (_view)
        _view->update();
}

void Engine::setRootView(QWidget* root)
{
    if (_view)
        _view->setRootView(root);
}

QWidget* Engine::rootView() const
{
    return _view ? _view->rootView() : nullptr;
}

void Engine::_onFrameDrawn()
{
    auto callbacks = std::exchange(_nextFrameCallbacks, {});
    for (auto& cb : callbacks)
        cb();
    Q_EMIT frameDrawn();
}

} // namespace quorvel
