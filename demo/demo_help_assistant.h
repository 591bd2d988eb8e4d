#pragma once

#include <QDir>
#include <QJsonObject>
#include <QList>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The organisation's help assistant, answered from a table instead of a model:
// help_assistant/answers.json holds keywords with an English and an Arabic answer; the first entry
// with a keyword inside the question answers it, in Arabic when the question is written in Arabic.
// "/HelpAssistant/Status" says the model is available unless QUORVEL_DEMO_ASSISTANT_UNAVAILABLE is 1.
class DemoHelpAssistant {
public:
    DemoHelpAssistant(const QDir& data, TestOrgServer& server);

private:
    TestResponse _ask(const RecordedRequest& r) const;
    TestResponse _status() const;

    QList<QJsonObject> _answers;
    QJsonObject _fallback;
};

} // namespace quorvel
