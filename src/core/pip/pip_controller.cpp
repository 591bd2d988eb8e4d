#include "core/pip/pip_controller.h"

#include "core/pip/pip_channel.h"

#include <QVariantMap>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The desktop has no native side for the channel: calls fail as unanswered, nothing ever arrives.
class NoNativePipChannel final : public PipChannel {
public:
    QCoro::Task<> invoke(QString method, QVariant) override
    {
        throw std::runtime_error("No handler for method " + method.toStdString() + " on channel " + kName);
        co_return;
    }
    void setHandler(Handler) override {}
};

std::shared_ptr<PipChannel>& installedChannel()
{
    static std::shared_ptr<PipChannel> channel = std::make_shared<NoNativePipChannel>();
    return channel;
}

// True only for the boolean true, given alone or as the map's "inPip".
bool pipModeOf(const QVariant& argument)
{
    if (argument.typeId() == QMetaType::Bool)
        return argument.toBool();
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariant inPip = argument.toMap().value(u"inPip"_s);
        return inPip.typeId() == QMetaType::Bool && inPip.toBool();
    }
    return false;
}

} // namespace

std::shared_ptr<PipChannel> PipChannel::current()
{
    return installedChannel();
}

void PipChannel::install(std::shared_ptr<PipChannel> channel)
{
    installedChannel() = std::move(channel);
}

PipController& PipController::instance()
{
    static PipController controller(PipChannel::current());
    return controller;
}

PipController::PipController(std::shared_ptr<PipChannel> channel) : _channel(std::move(channel))
{
    _channel->setHandler(
        [this](const QString& method, const QVariant& argument) { _onNativeCall(method, argument); });
}

QCoro::Task<> PipController::setLiveMeeting(bool active)
{
    _active = active;
    if (!active)
        _inPip.setValue(false);
    const std::shared_ptr<PipChannel> channel = _channel;
    const QVariantMap argument{{u"active"_s, active}};
    try {
        co_await channel->invoke(u"setActive"_s, argument);
    } catch (...) {
        // No native side, or it failed: the flag is stored either way.
    }
}

void PipController::_onNativeCall(const QString& method, const QVariant& argument)
{
    if (method == u"pipModeChanged"_s)
        _inPip.setValue(pipModeOf(argument));
}

} // namespace quorvel
