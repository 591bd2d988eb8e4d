#pragma once

#include "core/errors/app_exception.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace quorvel {

struct HttpResponse;

// The keys under which servers put their explanation of a refusal, in the order they are preferred.
// This is the only list of them: every reader of a server's message picks its keys from here.
enum class MessageKey : unsigned char { message, Message, errorMessage, ErrorMessage, error, title, detail };

// A choice of keys from the one list. They are always tried in the list's order.
class MessageKeys {
public:
    constexpr MessageKeys(std::initializer_list<MessageKey> keys)
    {
        for (MessageKey key : keys)
            _bits |= bit(key);
    }
    // Every key of the list.
    static constexpr MessageKeys all()
    {
        return {MessageKey::message, MessageKey::Message, MessageKey::errorMessage, MessageKey::ErrorMessage,
                MessageKey::error,   MessageKey::title,   MessageKey::detail};
    }
    constexpr bool has(MessageKey key) const { return (_bits & bit(key)) != 0; }

private:
    static constexpr unsigned bit(MessageKey key) { return 1u << static_cast<unsigned>(key); }
    unsigned _bits = 0;
};

// How one caller reads the server's explanation out of an answer's body.
struct MessageRule {
    enum class Pick {
        // The first chosen key present with a value other than null decides; when its text is blank or
        // not usable there is no message.
        firstPresent,
        // Keys whose value is not a usable text are passed over.
        firstUsableText,
    };

    MessageKeys keys{MessageKey::message};
    Pick pick = Pick::firstPresent;
    // A body that is plain text (not empty after trimming) is the message itself.
    bool plainTextBody = false;
    // For texts shown as they come: 1 to 300 characters and not markup (nor, for a plain-text body,
    // JSON).
    bool screenSafe = false;
};

// The explanation a screen shows for a client error of any request (userErrorMessage): the first usable
// text of every key, or a plain-text body.
inline constexpr MessageRule kMessageForUser{.keys = MessageKeys::all(),
                                             .pick = MessageRule::Pick::firstUsableText,
                                             .plainTextBody = true,
                                             .screenSafe = true};
// The explanation that comes with an access denial: the first of its keys present decides.
inline constexpr MessageRule kAccessDeniedMessage{
    .keys = {MessageKey::message, MessageKey::Message, MessageKey::error, MessageKey::detail},
    .screenSafe = true};

// The server's explanation in a body, trimmed; none when the body gives no usable one.
std::optional<QString> serverMessage(const QJsonValue& body, const MessageRule& rule = {});

// The longest server text that is shown as it comes, where no other limit is asked for (screen-safe
// readers). Two screens keep a longer one of their own, below.
inline constexpr qsizetype kSafeToShowLength = 300;
// A sign-in refusal given as plain text is shown when it is shorter than this...
inline constexpr qsizetype kSignInPlainTextLength = 400;
// ...and a document library's message is cut to this length, with an ellipsis.
inline constexpr qsizetype kLibraryMessageLength = 400;

// How a status is written after the action in a failure sentence.
enum class StatusWording {
    plain,     // "<action> (<status>)."
    http,      // "<action> (HTTP <status>)."
    none,      // the action as it is, a whole sentence
    label,     // "<action> (<status>)", the start of a longer text
    httpLabel, // "<action> (HTTP <status>)", a record's note
};

// Every failure sentence that names a status is written here. Without a status (0: no answer) the plain
// and HTTP wordings end the action with a full stop, the labels leave it as it is.
QString statusFailure(const QString& action, int status, StatusWording wording = StatusWording::plain);

// The one classification of a refused answer: the text a screen shows for it. The server's message
// when the rule finds one, else the fixed sentence with the status.
struct FailureText {
    QString action;
    StatusWording status = StatusWording::plain;
    // None: the server's explanation is not used, the fixed sentence always is.
    std::optional<MessageRule> message;
    // Sentences of their own for some statuses (refusals the server gives for a known reason), ahead of
    // the server's message and the fixed sentence.
    QList<std::pair<int, QString>> forStatus = {};

    // "<action> (<status>)." whatever the server says.
    static FailureText fixed(QString action, StatusWording wording = StatusWording::plain)
    {
        return {std::move(action), wording, std::nullopt};
    }
    // The server's message by `rule`, else "<action> (<status>).".
    static FailureText serverMessageOr(QString action, MessageRule rule = {},
                                       StatusWording wording = StatusWording::plain)
    {
        return {std::move(action), wording, rule};
    }

    // This failure, with `sentence` for answers of `status`.
    FailureText orForStatus(int status, QString sentence) const
    {
        FailureText changed = *this;
        changed.forStatus.append({status, std::move(sentence)});
        return changed;
    }

    QString text(const QJsonValue& body, int status) const;
    // The answer's body as decoded, or its bytes read as JSON for answers taken as bytes.
    QString text(const HttpResponse& response) const;
};

} // namespace quorvel
