/*
 * Checks the path from a failed request to the text a user reads. serverMessage() picks a sentence
 * out of the response body by a MessageRule, FailureText combines it with the action and the
 * status, and orFallback() turns a task that throws into a plain value. The data rows name rules
 * and bodies as text, which ruleNamed() and bodyOf() turn into the real arguments.
 */
#include "core/diag/diag_log.h"
#include "core/errors/or_fallback.h"
#include "core/errors/server_failure.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The readers of a server's message the client has, by name.
MessageRule ruleNamed(const QString& name)
{
    // The default rule reads the key message and nothing else, neither other keys nor a plain text
    // body.
    if (name == "message"_L1)
        return {};
    if (name == "approval"_L1)
        return {.keys = {MessageKey::message, MessageKey::errorMessage, MessageKey::title},
                .plainTextBody = true};
    if (name == "user"_L1)
        return kMessageForUser;
    if (name == "denied"_L1)
        return kAccessDeniedMessage;
    // qFatal() ends the process, so a misspelt rule in a row cannot pass unnoticed as the default
    // rule.
    qFatal("unknown rule %s", qPrintable(name));
    return {};
}

// A row starting with text: stands for a plain text body, whose five-character prefix is cut off.
// Anything else is parsed as JSON; empty or broken text gives a null value, which is how rows
// express a response without a body.
QJsonValue bodyOf(const QByteArray& text)
{
    if (text.startsWith("text:"))
        return QJsonValue(QString::fromUtf8(text.mid(5)));
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isObject() ? QJsonValue(doc.object()) : doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
}

QCoro::Task<int> failing()
{
    throw std::runtime_error("no route");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself and never get into the task that orFallback() awaits.
    co_return 1;
}

QCoro::Task<int> succeeding()
{
    co_return 7;
}

} // namespace

class ServerFailureTest : public QObject {
    Q_OBJECT

private slots:
    void serverMessage_data();
    void serverMessage();
    void failureText_data();
    void failureText();
    void orFallbackReportsAndFallsBack();
};

void ServerFailureTest::serverMessage_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // null: none

    QTest::newRow("message trimmed") << u"message"_s << R"({"message":" Closed "})"_ba << u"Closed"_s;
    QTest::newRow("message null") << u"message"_s << R"({"message":null})"_ba << QString();
    QTest::newRow("message blank") << u"message"_s << R"({"message":"  "})"_ba << QString();
    // A number is accepted and turned into text, while the object in the next row is not.
    QTest::newRow("message number printed") << u"message"_s << R"({"message":42})"_ba << u"42"_s;
    QTest::newRow("message object is no text") << u"message"_s << R"({"message":{"a":1}})"_ba << QString();
    QTest::newRow("other keys unread") << u"message"_s << R"({"error":"x","title":"t"})"_ba << QString();
    QTest::newRow("list body") << u"message"_s << R"([{"message":"x"}])"_ba << QString();
    QTest::newRow("text body unread") << u"message"_s << "text:Agenda incomplete"_ba << QString();

    QTest::newRow("approval text body") << u"approval"_s << "text:  Chain missing "_ba << u"Chain missing"_s;
    // A null value counts as absent, so the next key of the rule is tried.
    QTest::newRow("approval errorMessage after null message")
        << u"approval"_s << R"({"message":null,"errorMessage":"No chain","title":"T"})"_ba << u"No chain"_s;
    // A blank string counts as present: it ends the search without a text, and the title is not
    // used.
    QTest::newRow("approval blank message decides")
        << u"approval"_s << R"({"message":"  ","title":"T"})"_ba << QString();
    QTest::newRow("approval keys in the list's order")
        << u"approval"_s << R"({"title":"T","errorMessage":"E"})"_ba << u"E"_s;

    // This rule goes on past markup and numbers to the first usable text, unlike the denied rule
    // below, which stops at the first key present.
    QTest::newRow("user skips unusable")
        << u"user"_s << R"({"message":"<html>","Message":5,"error":"Use this"})"_ba << u"Use this"_s;
    // One character over the limit of 300, so the whole message is skipped for the next key and
    // not shortened.
    QTest::newRow("user 301 characters passed over")
        << u"user"_s << QByteArray(R"({"message":")" + QByteArray(301, 'a') + R"(","detail":"short"})")
        << u"short"_s;
    QTest::newRow("user 300 characters kept")
        << u"user"_s << QByteArray(R"({"message":")" + QByteArray(300, 'a') + R"("})") << QString(300, u'a');
    QTest::newRow("user JSON-looking text body") << u"user"_s << "text:{\"a\":1}"_ba << QString();
    QTest::newRow("user markup text body") << u"user"_s << "text:<p>x</p>"_ba << QString();
    QTest::newRow("user ErrorMessage") << u"user"_s << R"({"ErrorMessage":"Big E"})"_ba << u"Big E"_s;

    // The same kind of markup as in the user rule, but here the first key present decides, so
    // error is never read.
    QTest::newRow("denied first present decides")
        << u"denied"_s << R"({"message":"<b>no</b>","error":"Use this"})"_ba << QString();
    QTest::newRow("denied Message") << u"denied"_s << R"({"Message":" Not yours "})"_ba << u"Not yours"_s;
    QTest::newRow("denied skips errorMessage") << u"denied"_s << R"({"errorMessage":"x"})"_ba << QString();
}

void ServerFailureTest::serverMessage()
{
    QFETCH(QString, rule);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const std::optional<QString> said = quorvel::serverMessage(bodyOf(body), ruleNamed(rule));
    // A null expected text means that no message may be found, so presence is compared first. The
    // comparison of the text is then skipped when there is none.
    QCOMPARE(said.has_value(), !expected.isNull());
    if (said)
        QCOMPARE(*said, expected);
}

void ServerFailureTest::failureText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fixed ignores the server")
        << u"fixed"_s << 404 << R"({"message":"Nope"})"_ba << u"Failed to load (404)."_s;
    QTest::newRow("message wins") << u"message"_s << 409 << R"({"message":"Taken"})"_ba << u"Taken"_s;
    QTest::newRow("message missing") << u"message"_s << 400 << QByteArray() << u"Failed to load (400)."_s;
    QTest::newRow("HTTP wording") << u"http"_s << 400 << "text:x"_ba << u"Failed to load (HTTP 400)."_s;
    // failureText() has no branch named sentence; the kind falls through to the last one, which
    // leaves the status out.
    QTest::newRow("no status") << u"sentence"_s << 400 << QByteArray() << u"Failed to load"_s;
    // With 403 the client's own sentence wins over Nope; the next row sends 409 through the same
    // setup and gets the server's Taken.
    QTest::newRow("own sentence for its status beats the server")
        << u"forbidden"_s << 403 << R"({"message":"Nope"})"_ba << u"Organisers only."_s;
    QTest::newRow("own sentence only for its status")
        << u"forbidden"_s << 409 << R"({"message":"Taken"})"_ba << u"Taken"_s;
}

void ServerFailureTest::failureText()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const QString action = u"Failed to load"_s;
    // A kind not listed here ends in the last branch, so a typing error in a row would test that
    // one.
    const FailureText text =
        kind == "fixed"_L1     ? FailureText::fixed(action)
        : kind == "message"_L1 ? FailureText::serverMessageOr(action)
        : kind == "http"_L1    ? FailureText::serverMessageOr(action, {}, StatusWording::http)
        : kind == "forbidden"_L1
            ? FailureText::serverMessageOr(action).orForStatus(403, u"Organisers only."_s)
            : FailureText::fixed(action, StatusWording::none);
    QCOMPARE(text.text(bodyOf(body), status), expected);
}

// Tries the three ways to treat a failure: writing it to the log, handing it to a callback and
// ignoring it.
void ServerFailureTest::orFallbackReportsAndFallsBack()
{
    DiagLog::instance().clear();
    // diagFailure() supplies the tag and the event, and the text of the exception becomes the
    // detail of the line.
    QCOMPARE(testing::waitTask(orFallback(failing(), -1, diagFailure(u"area"_s, u"op.FAIL"_s))), -1);
    QVERIFY2(DiagLog::instance().dump().contains("[area]  op.FAIL  no route"_L1),
             qPrintable(DiagLog::instance().dump()));

    QList<std::exception_ptr> reported;
    // Holds the list by reference, which works because waitTask() finishes the task before the
    // list goes out of scope.
    const FailureReport collect = [&](std::exception_ptr e) { reported.append(e); };
    QCOMPARE(testing::waitTask(orFallback(succeeding(), -1, collect)), 7);
    QVERIFY(reported.isEmpty());
    QCOMPARE(testing::waitTask(orFallback(failing(), -1, collect)), -1);
    // The list was still empty after the task that succeeded, so this one entry comes from the
    // failing task.
    QCOMPARE(reported.size(), 1);
    // Rethrowing shows that the report gets the original exception with its type and not just its
    // text.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(reported.first()));
    // Without a report the failure is only swallowed.
    QCOMPARE(testing::waitTask(orFallback(failing(), -2)), -2);
}

QTEST_GUILESS_MAIN(ServerFailureTest)
#include "tst_server_failure.moc"
