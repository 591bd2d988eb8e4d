/*
 * Tests the assistant's ask and status calls against a test server that holds scripted replies and
 * records what was sent. The two reading tests call the repository directly and compare the parsed
 * result; the others put an AssistantScreen in a window through AssistantHarness, type into its
 * field and compare the screen's messages with the recorded requests. A reply has to be scripted
 * before the question that needs it, because sending starts at the key press. Language and theme
 * are process-wide, so cleanup() puts both back after each row.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/help/ai_repository.h"
#include "features/help/ui/assistant_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString kAsk = u"/HelpAssistant/Ask"_s;
const QString kStatus = u"/HelpAssistant/Status"_s;

// Flattens the history of a sent request into "role: content" strings in the order sent, so that
// one comparison covers both roles and texts. A body without a history gives an empty list,
// because a missing JSON value converts to an empty array.
QStringList historyOf(const RecordedRequest& r)
{
    QStringList out;
    for (const QJsonValue& m : r.json().toObject().value(u"history"_s).toArray())
        out.append(m[u"role"_s].toString() + u": "_s + m[u"content"_s].toString());
    return out;
}

// Members are destroyed in reverse order, so the window and the screen in it go before the member
// scope that the screen was built on. Moving member below window would turn that round.
struct AssistantHarness {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    QWidget window;
    PageStack* stack = nullptr;
    // Becomes null by itself once the widget tree deletes the screen, which the closing test
    // relies on.
    QPointer<AssistantScreen> screen;

    explicit AssistantHarness(const QJsonObject& status = {{u"modelAvailable"_s, true}})
    {
        // The status reply is scripted before the screen exists, so a status request made during
        // its construction already finds a route.
        member.server.routeJson("GET", kStatus, status);
        screen = new AssistantScreen(*member.scope);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack(screen);
        column->addWidget(stack);
        window.resize(900, 720);
        window.show();
    }

    // The lookups go by object name, so renaming a widget in the screen makes them return null
    // here. The tests use the results without a null check.
    AssistantQuestionField* field() const
    {
        return screen->findChild<AssistantQuestionField*>(u"assistantField"_s);
    }
    QPushButton* send() const { return screen->findChild<QPushButton*>(u"assistantSend"_s); }
    QWidget* notice() const { return screen->findChild<QWidget*>(u"assistantNotice"_s); }
    // Reads the label whether or not the strip is showing, so the label has to exist even then.
    QString noticeText() const { return screen->findChild<KitText*>(u"assistantNoticeText"_s)->text(); }

    // Replaces whatever the field holds and presses Return. While an earlier question is still
    // open nothing is sent and the new text stays in the field, so a test that asks several
    // questions must wait for busy() to end between them.
    void ask(const QString& question)
    {
        field()->setPlainText(question);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    // The recorded questions, oldest first. A request is listed once it has reached the server,
    // even if its reply is still being held back.
    QList<RecordedRequest> asked() const { return member.server.requests("POST", kAsk); }
};

} // namespace

// Qt Test runs the private slots in the order declared, feeds each test the rows of the slot with
// the same name plus _data, and calls cleanup() after every row.
class HelpAssistantTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void askReadsAnyObjectAnswer_data();
    void askReadsAnyObjectAnswer();
    void statusReading_data();
    void statusReading();
    void historyGrowsWithEachQuestion();
    void answersAndFailuresAsLines_data();
    void answersAndFailuresAsLines();
    void oneQuestionAtATime();
    void closingWhileAskingAddsNothing();
    void noticeStripOnlyForAnArrivedUnavailableStatus();
    void screenshots_data();
    void screenshots();
};

// Runs even when a check failed and left the test early, so a failing Arabic or dark row does not
// carry over into the next one.
void HelpAssistantTest::cleanup()
{
    L10n::setLanguage(AppLanguage::english);
    AppTheme::apply(AppTheme::light());
}

void HelpAssistantTest::askReadsAnyObjectAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("answer") << 200
                            << R"({"success":true,"answer":"Open Resolutions.","modelAvailable":true})"_ba
                            << true << u"Open Resolutions."_s << QString();
    QTest::newRow("refusal with an object")
        << 400 << R"({"success":false,"message":"Too long."})"_ba << false << QString() << u"Too long."_s;
    // The text "true" is not the JSON boolean true, so success reads as false, yet the answer "x"
    // beside it is still taken over.
    QTest::newRow("success as text is no success")
        << 200 << R"({"success":"true","answer":"x"})"_ba << false << u"x"_s << QString();
    // A body that is no JSON object gives no message of its own, so the message is built from the
    // status code: 404 becomes "No response (404)."
    QTest::newRow("HTML 404") << 404 << "<html><body>Not found</body></html>"_ba << false << QString()
                              << u"No response (404)."_s;
}

void HelpAssistantTest::askReadsAnyObjectAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    // The content type follows the body's first character: a body opening with a brace goes out as
    // JSON, the HTML row as text/html.
    member.server.route("POST", kAsk, [&](const RecordedRequest&) {
        return body.startsWith('{') ? TestResponse::bytes(body, "application/json", status)
                                    : TestResponse::bytes(body, "text/html", status);
    });
    const auto repository = member.scope->read(aiRepositoryProvider);
    // The history is passed as role and content pairs. The pair "user", "Hi" has to arrive in the
    // request as an object with the keys role and content, which is checked below.
    const AiAskResponse r = waitTask(repository->ask(u"How do I vote?"_s, {{u"user"_s, u"Hi"_s}}));
    QCOMPARE(r.success, success);
    QCOMPARE(r.answer, answer);
    QCOMPARE(r.message, message);
    // first() needs a non-empty list; that holds here because the awaited answer came from this
    // very route.
    const QJsonObject sent = member.server.requests("POST", kAsk).first().json().toObject();
    QCOMPARE(sent.value(u"question"_s).toString(), u"How do I vote?"_s);
    QCOMPARE(sent.value(u"history"_s).toArray().first().toObject(),
             (QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Hi"_s}}));
}

void HelpAssistantTest::statusReading_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");
    QTest::newRow("available") << 200 << QJsonObject{{u"modelAvailable"_s, true}, {u"modelName"_s, u"m"_s}}
                               << true << QString();
    QTest::newRow("not available") << 200
                                   << QJsonObject{{u"modelAvailable"_s, false},
                                                  {u"statusMessage"_s, u"Loading"_s}}
                                   << false << u"Loading"_s;
    // The body claims the model is available, but the status code decides: with a 404 the result
    // is not available, with "Unavailable" as its message.
    QTest::newRow("404") << 404 << QJsonObject{{u"modelAvailable"_s, true}} << false << u"Unavailable"_s;
}

void HelpAssistantTest::statusReading()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(bool, available);
    QFETCH(QString, message);
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    member.server.routeJson("GET", kStatus, body, status);
    const AiStatus s = waitTask(member.scope->read(aiRepositoryProvider)->status());
    QCOMPARE(s.modelAvailable, available);
    QCOMPARE(s.statusMessage, message);
}

// The history sent with a question holds the finished exchanges before it and not the question
// itself: nothing with the first, two entries with the second, four with the third. The screen
// ends with six messages, three of them the member's own.
void HelpAssistantTest::historyGrowsWithEachQuestion()
{
    AssistantHarness h;
    int n = 0;
    h.member.server.route("POST", kAsk, [&n](const RecordedRequest&) {
        ++n;
        return TestResponse::json(QJsonObject{{u"success"_s, true}, {u"answer"_s, u"Answer %1"_s.arg(n)}});
    });
    // Spaces alone send nothing and stay in the field.
    h.field()->setPlainText(u"   "_s);
    QTest::mouseClick(h.send(), Qt::LeftButton);
    QCOMPARE(h.field()->toPlainText(), u"   "_s);
    QVERIFY(h.screen->messages().isEmpty());

    for (const QString& q : {u"First?"_s, u"Second?"_s, u"Third?"_s}) {
        h.ask(q);
        // The field empties as soon as the question is sent, before the answer is there. The wait
        // after it matters, since a question asked while the screen is busy would not go out.
        QVERIFY(h.field()->toPlainText().isEmpty());
        QTRY_VERIFY(!h.screen->busy());
    }
    const QList<RecordedRequest> sent = h.asked();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(historyOf(sent.at(0)), QStringList{});
    QCOMPARE(historyOf(sent.at(1)), (QStringList{u"user: First?"_s, u"assistant: Answer 1"_s}));
    QCOMPARE(historyOf(sent.at(2)).size(), 4);
    QCOMPARE(h.screen->messages().size(), 6);
    QCOMPARE(h.screen->findChildren<QWidget*>(u"assistantMine"_s).size(), 3);
}

void HelpAssistantTest::answersAndFailuresAsLines_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("no answer") << 200 << R"({"success":true,"answer":""})"_ba << u"No answer was returned."_s;
    QTest::newRow("message") << 200 << R"({"success":false,"message":"Ask about this organisation."})"_ba
                             << u"Ask about this organisation."_s;
    QTest::newRow("HTML 404") << 404 << "<html></html>"_ba << u"No response (404)."_s;
    // Only the start of the line is given, as the test compares with startsWith; what follows
    // "Error: " is left open.
    QTest::newRow("503") << 503 << R"({"message":"Model offline"})"_ba << u"Error: "_s;
}

// Whatever comes back, the screen adds exactly one assistant line after the question, so message 0
// is the question and message 1 the reply. Failures are ordinary lines too, and leave the screen
// ready for the next question.
void HelpAssistantTest::answersAndFailuresAsLines()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, line);
    AssistantHarness h;
    h.member.server.route("POST", kAsk, [&](const RecordedRequest&) {
        return TestResponse::bytes(body, body.startsWith('{') ? "application/json" : "text/html", status);
    });
    h.ask(u"Where are my packs?"_s);
    QTRY_COMPARE(h.screen->messages().size(), 2);
    const help_assistant::ChatMessage reply = h.screen->messages().at(1);
    QCOMPARE(reply.role, u"assistant"_s);
    QVERIFY2(reply.content.startsWith(line), qPrintable(reply.content));
    QVERIFY(!h.screen->busy());
    // The line goes back as history, as it was shown.
    h.member.server.routeJson("POST", kAsk, QJsonObject{{u"success"_s, true}, {u"answer"_s, u"Fine."_s}});
    h.ask(u"And now?"_s);
    QTRY_COMPARE(h.screen->messages().size(), 4);
    // Entry 0 of the history is the first question and entry 1 its reply, compared with the full
    // text shown and not just the expected start.
    QCOMPARE(historyOf(h.asked().last()).at(1), u"assistant: "_s + reply.content);
}

void HelpAssistantTest::oneQuestionAtATime()
{
    AssistantHarness h;
    h.member.server.routeJson("POST", kAsk, QJsonObject{{u"success"_s, true}, {u"answer"_s, u"Late."_s}});
    // The reply is held back for 400 ms, which keeps the first question open while the second one
    // is tried.
    h.member.server.setFault("POST", kAsk, RouteFault::delayed(std::chrono::milliseconds(400)));
    h.ask(u"First?"_s);
    QVERIFY(h.screen->busy());
    QVERIFY(!h.send()->isEnabled());
    QVERIFY(h.screen->findChild<QWidget*>(u"assistantThinking"_s)->isVisible());
    h.ask(u"Second?"_s);
    // The second question is neither sent nor lost: it stays in the field. That is why the end
    // state is one request and two messages, "First?" and its answer.
    QCOMPARE(h.field()->toPlainText(), u"Second?"_s);
    QTRY_VERIFY(!h.screen->busy());
    QVERIFY(h.send()->isEnabled());
    QCOMPARE(h.asked().size(), 1);
    QCOMPARE(h.screen->messages().size(), 2);
}

void HelpAssistantTest::closingWhileAskingAddsNothing()
{
    auto h = std::make_unique<AssistantHarness>();
    h->member.server.routeJson("POST", kAsk, QJsonObject{{u"success"_s, true}, {u"answer"_s, u"Late."_s}});
    h->member.server.setFault("POST", kAsk, RouteFault::delayed(std::chrono::milliseconds(300)));
    h->ask(u"First?"_s);
    // Waits until the server has the question, so that the screen is deleted with a request really
    // under way.
    QTRY_COMPARE(h->asked().size(), 1);
    QPointer<AssistantScreen> gone = h->screen;
    // Deletes the navigator and the screen with it, but keeps window, scope and server. The late
    // reply can then still arrive while its receiver is gone; the 500 ms wait below outlasts the
    // 300 ms delay.
    delete h->stack;
    QVERIFY(!gone);
    // The answer arrives for nobody; nothing breaks.
    QTest::qWait(500);
    h.reset();
}

void HelpAssistantTest::noticeStripOnlyForAnArrivedUnavailableStatus()
{
    {
        // Without a statusMessage the strip shows the screen's own text; the next block shows that
        // a message from the server takes its place.
        AssistantHarness h(QJsonObject{{u"modelAvailable"_s, false}});
        QTRY_VERIFY(h.notice()->isVisible());
        QCOMPARE(h.noticeText(), u"The assistant model is not available."_s);
        // Asking stays possible.
        QVERIFY(h.send()->isEnabled());
    }
    {
        AssistantHarness h(QJsonObject{{u"modelAvailable"_s, false}, {u"statusMessage"_s, u"Warming up"_s}});
        QTRY_VERIFY(h.notice()->isVisible());
        QCOMPARE(h.noticeText(), u"Warming up"_s);
    }
    {
        AssistantHarness h;
        h.member.server.routeJson("GET", kStatus, QJsonObject{{u"message"_s, u"down"_s}}, 500);
        QTRY_COMPARE(h.member.server.requests("GET", kStatus).size(), 1);
        // That something stays hidden cannot be waited for, so the failed reply gets 100 ms to be
        // handled before the check. A failed status says nothing about the model and must not
        // raise the strip.
        QTest::qWait(100);
        QVERIFY(!h.notice()->isVisible());
    }
}

void HelpAssistantTest::screenshots_data()
{
    // Supplies the "dark" and "arabic" columns that screenshots() fetches.
    addAppearanceRows();
}

void HelpAssistantTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Language and theme are set before the harness is built, so the screen is created in the
    // appearance under test.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString look = appearanceName(dark, arabic);
    {
        AssistantHarness h;
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(u"help_assistant_empty_"_s + look)));
        h.member.server.routeJson(
            "POST", kAsk,
            QJsonObject{{u"success"_s, true},
                        {u"answer"_s, arabic ? u"افتح «القرارات» واختر القرار ثم صوّت."_s
                                             : u"Open Resolutions, pick the resolution and vote."_s}});
        h.ask(arabic ? u"كيف أصوّت على قرار؟"_s : u"How do I vote on a resolution?"_s);
        QTRY_COMPARE(h.screen->messages().size(), 2);
        // The failing reply is scripted only after the first exchange has reached two messages;
        // any earlier, the first question could be answered with the 503.
        h.member.server.routeJson("POST", kAsk, QJsonObject{{u"message"_s, u"Model offline"_s}}, 503);
        h.ask(arabic ? u"وش اجتماعي القادم؟"_s : u"What is my next meeting?"_s);
        QTRY_COMPARE(h.screen->messages().size(), 4);
        QTest::qWait(350);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(u"help_assistant_error_"_s + look)));
    }
    {
        AssistantHarness h(QJsonObject{{u"modelAvailable"_s, false},
                                       {u"statusMessage"_s, u"The assistant model is being updated."_s}});
        QTRY_VERIFY(h.notice()->isVisible());
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(u"help_assistant_strip_"_s + look)));
    }
}

QTEST_MAIN(HelpAssistantTest)
#include "tst_help_assistant.moc"
