#pragma once

#include "core/platform/engine_project.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;
class QWidget;

namespace quorvel {

class EngineView;
class PluginRegistrar;

// The UI engine as the host sees it: it loads the application library, runs its entry point, owns the
// view the application draws into and tells the host when a frame has been drawn.
class Engine : public QObject {
    Q_OBJECT
public:
    // The one function the application library exports, called once on the UI thread.
    using EntryPoint = void (*)(Engine* engine);
    static constexpr const char* kEntryPointSymbol = "quorvel_main";

    Engine(const EngineProject& project, int width, int height);
    ~Engine() override;

    // Loads the application library and schedules its entry point on the event loop.
    // False (and the engine is not running) when the library or its entry cannot be loaded.
    bool run();
    bool isRunning() const { return _entry != nullptr; }
    QString lastError() const { return _error; }

    const EngineProject& project() const { return _project; }
    EngineView* view() const;

    // A registrar for a platform plug-in; null (with a message on stderr) when the engine is not running.
    PluginRegistrar* registrarForPlugin(const QString& pluginName);

    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();
    void reloadSystemFonts();

    // Called by the application: the widget that is the application's whole interface.
    void setRootView(QWidget* root);
    QWidget* rootView() const;

Q_SIGNALS:
    void frameDrawn();

private:
    void _onFrameDrawn();

    EngineProject _project;
    QPointer<EngineView> _view;
    std::unique_ptr<QLibrary> _library;
    EntryPoint _entry = nullptr;
    QString _error;
    std::vector<std::unique_ptr<PluginRegistrar>> _registrars;
    std::vector<std::function<void()>> _nextFrameCallbacks;
};

} // namespace quorvel
