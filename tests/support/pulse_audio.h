#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorvel::testing {

// Runs pactl against the session's sound server; empty when there is none or the command failed.
inline QString pactl(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline bool hasSoundServer()
{
    return !pactl({QStringLiteral("info")}).isEmpty();
}

// PulseAudio modules loaded for one test and unloaded (last first) when it ends.
class PulseModules {
public:
    PulseModules() = default;
    PulseModules(const PulseModules&) = delete;
    PulseModules& operator=(const PulseModules&) = delete;
    ~PulseModules()
    {
        for (const std::unique_ptr<QProcess>& keeper : _keepers) {
            keeper->kill();
            keeper->waitForFinished(2000);
        }
        for (qsizetype i = _modules.size() - 1; i >= 0; --i)
            pactl({QStringLiteral("unload-module"), _modules.at(i)});
    }

    // Loads a module with its arguments; false when the server refused it.
    bool load(const QString& module, const QStringList& arguments)
    {
        const QString index = pactl(QStringList{QStringLiteral("load-module"), module} + arguments);
        if (index.isEmpty())
            return false;
        _modules << index;
        return true;
    }

    // Plays silence into `sink` in 20 ms pieces for as long as the modules live. A null sink otherwise
    // runs at the pace of its slowest reader, and what is recorded from it arrives in 2-second bursts.
    bool keepTicking(const QString& sink)
    {
        auto keeper = std::make_unique<QProcess>();
        keeper->start(QStringLiteral("pacat"),
                      {QStringLiteral("--latency-msec=20"), QStringLiteral("--device=") + sink,
                       QStringLiteral("/dev/zero")});
        if (!keeper->waitForStarted(5000))
            return false;
        _keepers.push_back(std::move(keeper));
        return true;
    }

private:
    QStringList _modules;
    std::vector<std::unique_ptr<QProcess>> _keepers;
};

} // namespace quorvel::testing
