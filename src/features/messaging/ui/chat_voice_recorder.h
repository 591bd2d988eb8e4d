#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace quorvel {

class Clock;
class ClockTimer;

// Records a voice note into the temporary folder and counts its seconds; at the limit it asks to be sent.
// What it wrote is taken by the sender (the recorder's stop gives the file) or deleted when cancelled
// or left running.
class ChatVoiceRecorder : public QObject {
    Q_OBJECT
public:
    // AAC-LC at 128 kbit/s, 16 kHz, one channel; counted every second, sent at 5:00.
    static constexpr int kBitRate = 128000;
    static constexpr int kSampleRate = 16000;
    static constexpr int kChannels = 1;
    static constexpr std::chrono::seconds kTick{1};
    static constexpr int kLimitSeconds = 5 * 60;

    ChatVoiceRecorder(Clock& clock, QObject* parent);
    ~ChatVoiceRecorder() override;

    bool isRecording() const { return _recording; }
    int seconds() const { return _seconds; }
    // Asks for the microphone and starts recording; says why when it cannot.
    QCoro::Task<> start();
    // Ends the recording for sending, once: the seconds recorded, or none when nothing records. The
    // recorder's stop then gives the file.
    std::optional<int> take();
    // Stops the recording and deletes it.
    QCoro::Task<> cancel();

Q_SIGNALS:
    // Recording started or ended, or a second went by.
    void changed();
    // The recording reached kLimitSeconds.
    void limitReached();

private:
    void _onTick();

    Clock& _clock;
    ClockTimer* _ticker;
    bool _recording = false;
    int _seconds = 0;
};

} // namespace quorvel
