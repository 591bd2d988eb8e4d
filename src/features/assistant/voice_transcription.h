#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace quorvel {

class HttpClient;

// A spoken turn the server could not turn into text: the HTTP status of its answer, 0 when none came.
class VoiceError : public std::exception {
public:
    explicit VoiceError(int status)
        : _status(status)
        , _what("voice transcription failed: HTTP " + std::to_string(status))
    {
    }

    int status() const { return _status; }
    const char* what() const noexcept override { return _what.c_str(); }

private:
    int _status;
    std::string _what;
};

// What the conversation tells the user about a failed transcription (English; shown through L10n) and
// whether it offers to try again. 404 and 503 say the server lacks the service, which trying again does
// not change.
struct VoiceFailure {
    QString text;
    bool retry = true;

    static VoiceFailure forStatus(int status);
};

inline constexpr std::chrono::seconds kTranscribeSendTimeout{60};
inline constexpr std::chrono::seconds kTranscribeReceiveTimeout{120};
// The longest failure detail a diagnostics line keeps.
inline constexpr int kTranscribeDetailLength = 120;

// Sends the recorded clip at `path` to the organisation's speech-to-text service in `language` ("ar" or
// "en") and returns the text heard (possibly empty). Throws VoiceError for any answer without a text and
// for a failed request; a file that cannot be read throws before anything is sent.
QCoro::Task<QString> transcribeVoiceClip(std::shared_ptr<HttpClient> client, QString language, QString path);

} // namespace quorvel
