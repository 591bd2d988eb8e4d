/*
 * Answers help questions by looking for keywords in a table read once at construction. The two
 * routes registered there lead to _ask and _status and keep `this`, so the object has to outlive
 * the server's use of them. _ask takes the first entry with a matching keyword, or else the
 * fallback, and picks the text by the question's script.
 */
#include "demo_help_assistant.h"

#include "demo_server.h"
#include "org_server/recorded_request.h"
#include "org_server/test_org_server.h"
#include "org_server/test_response.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// One Arabic character decides: a question that mixes in English words still counts as Arabic.
bool writtenInArabic(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

// Whether `asked` (lower case) holds the keyword. An Arabic keyword may sit behind a joined article or
// conjunction ("القرارات"), so it is looked for anywhere; a keyword in Latin letters must start a word,
// so that "assign" is not taken for "sign".
bool asksAbout(const QString& asked, const QString& keyword)
{
    if (writtenInArabic(keyword))
        return asked.contains(keyword);
    // Only the start is anchored, so "sign" also finds "signature". Escaping keeps characters such
    // as "+" literal, and Unicode properties let accented letters count as part of a word.
    const QRegularExpression wordStart(u"\\b"_s + QRegularExpression::escape(keyword),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return wordStart.match(asked).hasMatch();
}

} // namespace

DemoHelpAssistant::DemoHelpAssistant(const QDir& data, TestOrgServer& server)
{
    const QString file = data.filePath(u"help_assistant/answers.json"_s);
    // Without the file the routes still exist, and each answer is an empty text.
    const QJsonObject table = QFileInfo::exists(file) ? readDemoJson(file).object() : QJsonObject();
    for (const QJsonValue& a : table.value(u"answers"_s).toArray())
        _answers.append(a.toObject());
    _fallback = table.value(u"fallback"_s).toObject();
    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "POST", u"/HelpAssistant/Ask"_s, [this](const RecordedRequest& r) { return _ask(r); }, bearer);
    server.route(
        "GET", u"/HelpAssistant/Status"_s, [this](const RecordedRequest&) { return _status(); }, bearer);
}

TestResponse DemoHelpAssistant::_ask(const RecordedRequest& r) const
{
    const QString question = r.json().toObject().value(u"question"_s).toString();
    const QString asked = question.toLower();
    // The script picks the field, not the entry: an Arabic question holding an English keyword can
    // match it and gets answerAr. If the chosen entry lacks that field the answer is empty; the
    // fallback is not tried.
    const QString language = writtenInArabic(question) ? u"answerAr"_s : u"answer"_s;
    QJsonObject chosen = _fallback;
    for (const QJsonObject& entry : _answers) {
        bool hit = false;
        for (const QJsonValue& k : entry.value(u"keywords"_s).toArray())
            hit = hit || asksAbout(asked, k.toString().toLower());
        if (hit) {
            chosen = entry;
            break;
        }
    }
    return TestResponse::json(QJsonObject{{u"success"_s, true},
                                          {u"answer"_s, chosen.value(language).toString()},
                                          {u"modelAvailable"_s, true},
                                          {u"suggestions"_s, QJsonArray{}}});
}

TestResponse DemoHelpAssistant::_status() const
{
    // Read on each request; an unset or non-numeric variable counts as 0, which means available.
    if (qEnvironmentVariableIntValue("QUORVEL_DEMO_ASSISTANT_UNAVAILABLE") == 1) {
        return TestResponse::json(
            QJsonObject{{u"modelAvailable"_s, false},
                        {u"statusMessage"_s,
                         u"The assistant model is being updated. Answers may take longer than usual."_s}});
    }
    return TestResponse::json(QJsonObject{{u"modelAvailable"_s, true}, {u"modelName"_s, u"quorvel-help"_s}});
}

} // namespace quorvel
