#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace quorvel {

// The named method channel "vesk/pip" to the native side of the host platform, which can show the
// window in picture-in-picture mode. A platform without that mode has no native handler: every call
// fails, and nothing ever arrives.
class PipChannel {
public:
    static constexpr const char* kName = "vesk/pip";
    using Handler = std::function<void(const QString& method, const QVariant& argument)>;

    virtual ~PipChannel() = default;

    // Calls a method of the native side and waits for its answer; throws when the call fails (no
    // handler there, a channel error).
    virtual QCoro::Task<> invoke(QString method, QVariant argument) = 0;
    // Where the native side's calls go; one handler per channel.
    virtual void setHandler(Handler handler) = 0;

    // The channel the controller is made with: the desktop's, which has no native side, unless another
    // was put in place before the controller's first use.
    static std::shared_ptr<PipChannel> current();
    static void install(std::shared_ptr<PipChannel> channel);
};

} // namespace quorvel
