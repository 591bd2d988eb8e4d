#pragma once

#include "features/assistant/convo_brain.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

namespace quorvel::testing {

// A brain that answers every request with what it heard, and keeps listening. Replies queued in
// `replies` are given first, in order; with `fail` it throws instead.
class EchoBrain : public ConvoBrain {
public:
    bool arabicAtStart = false;
    bool fail = false;
    QList<ConvoReply> replies;
    // Each request with the language it was asked in ("en" or "ar").
    QStringList heard;

    bool startArabic() const override { return arabicAtStart; }
    QString title(bool arabic) const override
    {
        return arabic ? QStringLiteral("مساعد كورفيل") : QStringLiteral("Quorvel Co-pilot");
    }
    QString greeting(bool arabic) const override
    {
        return arabic ? QStringLiteral("أهلاً، وش تحتاج؟") : QStringLiteral("Hi — how can I help?");
    }
    QStringList hints(bool arabic) const override
    {
        if (arabic)
            return {QStringLiteral("اجتماعي القادم"), QStringLiteral("مهامي")};
        return {QStringLiteral("My next meeting"), QStringLiteral("My tasks")};
    }
    QCoro::Task<ConvoReply> handle(QString text, bool arabic) override
    {
        heard.append(text + (arabic ? QStringLiteral(" (ar)") : QStringLiteral(" (en)")));
        if (fail)
            throw std::runtime_error("the brain is out");
        if (!replies.isEmpty())
            co_return replies.takeFirst();
        co_return ConvoReply{(arabic ? QStringLiteral("سمعت: ") : QStringLiteral("You said: ")) + text, true};
    }
    QString goodbye(bool arabic) const override
    {
        return arabic ? QStringLiteral("تمام، بالتوفيق.") : QStringLiteral("Anytime.");
    }
};

} // namespace quorvel::testing
