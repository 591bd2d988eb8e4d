#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <any>

namespace quorvel {

// A brain's answer to one request.
struct ConvoReply {
    // Shown as an assistant line and spoken; nothing is shown or spoken when blank.
    QString text;
    // True: listen again after speaking; false: close the conversation after speaking.
    bool keepListening = true;
    // What the conversation completes with when this reply closes it (empty for nothing).
    std::any result = {};
};

// What a spoken conversation talks to: the domain behind the conversation sheet. Every member takes the
// sheet's language (true: Arabic). A new brain serves each conversation, so it may keep state between
// requests.
class ConvoBrain {
public:
    virtual ~ConvoBrain() = default;

    // The conversation's starting language; read once.
    virtual bool startArabic() const = 0;
    virtual QString title(bool arabic) const = 0;
    // The welcome view's headline and the first thing spoken.
    virtual QString greeting(bool arabic) const = 0;
    // Example requests shown in the welcome view; may be empty.
    virtual QStringList hints(bool arabic) const = 0;
    // The answer to one transcribed request.
    virtual QCoro::Task<ConvoReply> handle(QString text, bool arabic) = 0;
    // Spoken when the user ends the conversation with a closing phrase.
    virtual QString goodbye(bool arabic) const = 0;
};

} // namespace quorvel
