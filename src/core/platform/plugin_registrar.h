#pragma once

#include "core/platform/platform_plugin.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace quorvel {

class Engine;

// Handed to a plug-in's registration function: publishes the plug-in's implementation to the
// application and gives it the engine and the engine's view (and through it the main window).
class PluginRegistrar {
public:
    // `view` is the engine's view; none for a plug-in registered without an engine.
    PluginRegistrar(QString pluginName, Engine* engine, QWidget* view = nullptr);

    const QString& pluginName() const { return _name; }
    Engine* engine() const { return _engine; }
    QWidget* view() const;

    void publish(std::shared_ptr<PlatformPlugin> plugin);
    void publishUnavailable();

private:
    QString _name;
    Engine* _engine;
    // Held as an object, so that this header needs no widget header: plug-ins without widgets include it.
    QPointer<QObject> _view;
};

// Registers the plug-in under the registrar's name as unavailable: its feature is not built here.
void RegisterUnavailablePlugin(PluginRegistrar* registrar);

} // namespace quorvel
