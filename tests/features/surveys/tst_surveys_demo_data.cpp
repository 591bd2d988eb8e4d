/*
 * Runs the surveys and announcements repositories over HTTP against a demo server filled from the
 * demo data directory, and checks that the data covers the cases the app has to show. One server
 * and one client serve all the tests, and an answer submitted in one test stays on that server for
 * those after it. The repositories return tasks, and waitTask() turns each into a plain result or
 * a thrown error.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/announcements/announcements_repository.h"
#include "features/surveys/survey_answers.h"
#include "features/surveys/surveys_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Qt Test runs the slots in the order they are declared, so the plain listing is checked before
// the answering test changes the data.
class SurveysDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
        HttpClientOptions options;
        // The address is read from the running server, so the server has to be created before the
        // client options are filled in.
        options.baseUrl = _demo->server().baseUrl();
        // Amira, the demo's signed-in member.
        options.headers.append({"Authorization", "Bearer " + _demo->users().at(0).token.toUtf8()});
        _http = HttpClient::create(options);
        _http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
        _surveys = std::make_unique<SurveysRepository>(_http);
        _announcements = std::make_unique<AnnouncementsRepository>(_http);
    }
    void cleanupTestCase()
    {
        // Taken down in reverse: the repositories before the client they were built on, and the
        // client before the server it talks to.
        _surveys.reset();
        _announcements.reset();
        _http.reset();
        _demo.reset();
    }

    void everyKindOfSurveyIsListed();
    void answeringAndResultsWork();
    void announcementsFollowTheStatus();

private:
    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<SurveysRepository> _surveys;
    std::unique_ptr<AnnouncementsRepository> _announcements;
};

void SurveysDemoDataTest::everyKindOfSurveyIsListed()
{
    const QList<SurveyItem> items = testing::waitTask(_surveys->list()).items;
    // Each flag stays true once one survey has met it, so a single survey may cover several cases.
    // The last flag needs a published, uncompleted survey of which the member is not the
    // organiser.
    bool active = false, completed = false, organised = false, unpublished = false, noWorkspace = false,
         toAnswer = false;
    for (const SurveyItem& s : items) {
        QVERIFY(!s.id.isEmpty() && !s.title.isEmpty());
        active = active || !s.isCompleted;
        completed = completed || s.isCompleted;
        organised = organised || s.isOrganizer;
        unpublished = unpublished || !s.published;
        noWorkspace = noWorkspace || s.workspaceLabel == u"-"_s;
        toAnswer = toAnswer || (!s.isOrganizer && !s.isCompleted && s.published);
    }
    QVERIFY(active && completed && organised && unpublished && noWorkspace && toAnswer);
}

void SurveysDemoDataTest::answeringAndResultsWork()
{
    QSet<QString> types;
    bool earlier = false;
    QString open;
    QString organised;
    for (const SurveyItem& s : testing::waitTask(_surveys->list()).items) {
        const SurveyDetails d = testing::waitTask(_surveys->details(s.id));
        for (const SurveyQuestion& q : d.items)
            types.insert(q.type);
        earlier = earlier || d.alreadySubmitted;
        // Keeps the first survey that can be answered by someone who is not its organiser. The
        // refusal at the end of the test relies on that second condition.
        if (d.canSubmit && !s.isOrganizer && open.isEmpty())
            open = s.id;
        // Needs a completed survey, since the results are expected to hold at least one
        // respondent. If several match, the last one is used.
        if (s.isOrganizer && s.isCompleted)
            organised = s.id;
    }
    // An exact match: a missing type fails, and so does a new one added to the demo data.
    QCOMPARE(types, (QSet<QString>{u"section-title"_s, u"paragraph"_s, u"comment-box"_s, u"multiple-choice"_s,
                                   u"rating-matrix"_s}));
    QVERIFY(earlier);

    // An answer is kept: the survey then reads as submitted with that answer.
    QVERIFY(!open.isEmpty());
    SurveyDetails before = testing::waitTask(_surveys->details(open));
    // Gives every question some answer, so no mandatory one is left open: a fixed text, the first
    // choice, or the first column in each row. Questions without rows skip the inner loop.
    SurveyAnswers answers;
    for (const SurveyQuestion& q : before.items) {
        if (q.type == u"comment-box"_s)
            answers.setComment(q.id, u"From the demo data test"_s);
        if (q.type == u"multiple-choice"_s && !q.choices.isEmpty())
            q.allowMultiple ? answers.setTicked(q.id, q.choices.first(), true)
                            : answers.choose(q.id, q.choices.first());
        for (const QString& row : q.rows)
            answers.setMatrixCell(q.id, row, q.columns.value(0));
    }
    // validate() has nothing to report when no mandatory answer is missing.
    QVERIFY(!answers.validate(before.items));
    testing::waitTask(_surveys->submit(open, QString::fromUtf8(answers.build(before.items))));
    const SurveyDetails after = testing::waitTask(_surveys->details(open));
    QVERIFY(after.alreadySubmitted);
    // The text is found only if the chosen survey has a comment box, so the demo data must keep
    // one there.
    QVERIFY(after.answersJson.contains(u"From the demo data test"_s));

    // Results and exports for the organiser; a refusal for anyone else's survey.
    QVERIFY(!organised.isEmpty());
    const SurveyResults results = testing::waitTask(_surveys->results(organised));
    QVERIFY(results.respondentCount > 0 && !results.questions.isEmpty());
    QVERIFY(testing::waitTask(_surveys->exportResults(organised, u"pdf"_s)).startsWith("%PDF"));
    QVERIFY(
        testing::waitTask(_surveys->exportResults(organised, u"csv"_s)).startsWith("Question,Answer,Count"));
    // The same member asks for results of a survey they do not organise, and the refusal arrives
    // as an exception from the awaited task.
    QVERIFY_THROWS_EXCEPTION(ServerRefusal, testing::waitTask(_surveys->results(open)));
}

void SurveysDemoDataTest::announcementsFollowTheStatus()
{
    const QList<AnnouncementItem> current = testing::waitTask(_announcements->list(u"current"_s)).items;
    const QList<AnnouncementItem> archived = testing::waitTask(_announcements->list(u"archived"_s)).items;
    const QList<AnnouncementItem> all = testing::waitTask(_announcements->list(u"all"_s)).items;
    QVERIFY(!current.isEmpty() && !archived.isEmpty());
    for (const AnnouncementItem& a : current)
        QVERIFY(!a.isArchived);
    for (const AnnouncementItem& a : archived)
        QVERIFY(a.isArchived);
    // Together with the two loops above, the sizes show that "all" is as long as both other lists
    // combined.
    QCOMPARE(all.size(), current.size() + archived.size());
    bool fresh = false;
    QSet<QString> extensions;
    for (const AnnouncementItem& a : all) {
        fresh = fresh || a.isNew;
        for (const AnnouncementAttachment& f : a.attachments) {
            // QVERIFY leaves the test when it fails, so the index is not dereferenced below unless
            // it has a value.
            QVERIFY(f.index);
            const QByteArray bytes = testing::waitTask(_announcements->downloadAttachment(a.id, *f.index));
            // Takes what follows the last dot, so "a.b.pdf" gives "pdf".
            const QString ext = f.fileName.section(u'.', -1);
            extensions.insert(ext);
            // A PDF is a PDF, a Word file a zip package.
            QVERIFY(bytes.startsWith(ext == u"pdf"_s ? "%PDF" : "PK"));
        }
    }
    QVERIFY(fresh);
    // Both kinds must occur in the demo data and no third one, because the check of the first
    // bytes treats whatever is not a PDF as a zip package.
    QCOMPARE(extensions, (QSet<QString>{u"pdf"_s, u"docx"_s}));
}

// Nothing here uses widgets, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(SurveysDemoDataTest)
#include "tst_surveys_demo_data.moc"
