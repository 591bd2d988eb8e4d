#pragma once

#include "core/platform/audio_player.h"
#include "core/platform/audio_recorder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace quorvel::testing {

// The microphone in a test: "records" by writing a small file where it is told to.
class FakeRecorder : public AudioRecorder {
public:
    bool permission = true;
    bool failStart = false;
    bool failStop = false;
    bool writes = true;
    QString path;
    QList<int> settings;
    int stops = 0;
    QCoro::Task<bool> hasPermission() override { co_return permission; }
    QCoro::Task<> start(QString to, int bitRate, int sampleRate, int channels) override
    {
        if (failStart)
            throw std::runtime_error("no microphone");
        path = to;
        // Kept in the order bit rate, sample rate, channels.
        settings = {bitRate, sampleRate, channels};
        if (writes) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("m4a voice");
        }
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override
    {
        // Counted before the throw, so a failing stop still shows up.
        ++stops;
        if (failStop)
            throw std::runtime_error("stuck");
        co_return writes ? std::optional<QString>(path) : std::nullopt;
    }
};

// The speaker in a test: remembers what it was asked to play.
class FakePlayer : public AudioPlayer {
public:
    QStringList played;
    QList<QByteArray> contents;
    int stops = 0;
    QCoro::Task<> play(QString path) override
    {
        played << path;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Read at once, so the bytes stay available if the file is deleted later; `contents[i]`
        // belongs to `played[i]`.
        contents << file.readAll();
        co_return;
    }
    void stop() override { ++stops; }
    // `play` does not signal the end itself; the test calls this when playback should finish.
    void end() { Q_EMIT finished(); }
};

} // namespace quorvel::testing
