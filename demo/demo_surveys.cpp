/*
 * Loads surveys and announcements from two optional JSON files and serves them over bearer routes.
 * Submitted answers are written into the survey objects in memory, so later list and detail
 * replies reflect them until the process ends, while results are passed on as the data file gives
 * them. The survey list and details depend on the caller's email, and results and exports are
 * refused to anyone but the organiser. The CSV and PDF exports are built on request from the same
 * results object.
 */
#include "demo_surveys.h"

#include "demo_meetings.h"
#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QJsonObject readObject(const QString& path)
{
    const QJsonDocument doc = readDemoJson(path);
    // The constructor does not catch this error, so a data file whose top level is, say, an array
    // stops the construction instead of leaving the demo without surveys.
    if (!doc.isObject())
        throw DemoServer::DataError(path.toStdString() + ": not a JSON object");
    return doc.object();
}

// A value that is not an array gives an empty list. An element that is not an object becomes an
// empty object, so positions are kept.
QList<QJsonObject> objectsOf(const QJsonValue& list)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

TestResponse notFound()
{
    return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
}

TestResponse organisersOnly()
{
    return TestResponse::json(QJsonObject{{u"message"_s, u"Only the organiser can see the results."_s}}, 403);
}

// A CSV cell: quoted, with inner quotes doubled.
QString cell(const QString& text)
{
    // The copy is needed because replace() edits in place. The text He said "no" becomes "He said
    // ""no""".
    return u'"' + QString(text).replace(u'"', u"\"\""_s) + u'"';
}

// Writes one row for each choice, each matrix cell and each comment, repeating the question's text
// in each. A question that lacks one of these lists simply adds no rows for it.
QByteArray resultsCsv(const QJsonObject& results)
{
    QStringList lines{u"Question,Answer,Count"_s};
    for (const QJsonValue& q : results.value(u"questions"_s).toArray()) {
        const QJsonObject question = q.toObject();
        const QString text = question.value(u"question"_s).toString();
        for (const QJsonValue& c : question.value(u"choices"_s).toArray())
            lines.append(cell(text) + u","_s + cell(c[u"label"_s].toString()) + u","_s +
                         QString::number(c[u"count"_s].toInt()));
        for (const QJsonValue& row : question.value(u"matrix"_s).toArray()) {
            // A matrix cell joins question and row in the first column: question "Rate", row
            // "Quality", label "Good" and count 3 give "Rate — Quality","Good",3.
            for (const QJsonValue& c : row[u"counts"_s].toArray())
                lines.append(cell(text + u" — "_s + row[u"row"_s].toString()) + u","_s +
                             cell(c[u"label"_s].toString()) + u","_s +
                             QString::number(c[u"count"_s].toInt()));
        }
        // Each comment counts as one answer, so the same text given twice makes two rows with 1
        // rather than one row with 2.
        for (const QJsonValue& comment : question.value(u"comments"_s).toArray())
            lines.append(cell(text) + u","_s + cell(comment.toString()) + u",1"_s);
    }
    // Rows are parted by CRLF, and the last one ends with it too.
    return lines.join(u"\r\n"_s).toUtf8() + "\r\n";
}

QByteArray resultsPdf(const QJsonObject& results)
{
    const QString title = results.value(u"title"_s).toString();
    const QString footer = u"Northwind Holdings — survey results"_s;
    // The first page carries the survey's title and a line such as "7 of 9 members responded";
    // each question then gets a page with its text and its number of answers, without the counts
    // per choice.
    QList<DemoPdfPage> pages{{title,
                              u"%1 of %2 members responded"_s.arg(results.value(u"respondentCount"_s).toInt())
                                  .arg(results.value(u"recipientCount"_s).toInt()),
                              footer}};
    for (const QJsonValue& q : results.value(u"questions"_s).toArray())
        pages.append(
            {q[u"question"_s].toString(), u"%1 answered"_s.arg(q[u"answerCount"_s].toInt()), footer});
    return demoPdf(pages);
}

} // namespace

DemoSurveys::DemoSurveys(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server)
    : _data(data)
    , _users(users)
{
    // A missing file leaves its list empty and the routes still work; a file that exists but does
    // not hold a JSON object throws from readObject.
    if (_data.exists(u"surveys/surveys.json"_s))
        _surveys = objectsOf(readObject(_data.filePath(u"surveys/surveys.json"_s)).value(u"surveys"_s));
    if (_data.exists(u"announcements/announcements.json"_s))
        _notices =
            objectsOf(readObject(_data.filePath(u"announcements/announcements.json"_s)).value(u"items"_s));

    // The handlers capture this, so the object must stay alive as long as the server may call
    // them, and so must the user list, which _caller searches on each request.
    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", u"/api/desktop/surveys"_s, [this](const RecordedRequest& r) { return _list(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/surveys/{id}"_s, [this](const RecordedRequest& r) { return _details(r); },
        bearer);
    server.route(
        "POST", u"/api/desktop/surveys/{id}/responses"_s,
        [this](const RecordedRequest& r) { return _submit(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/surveys/{id}/results"_s,
        [this](const RecordedRequest& r) { return _results(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/surveys/{id}/results/export/{format}"_s,
        [this](const RecordedRequest& r) { return _export(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/announcements"_s,
        [this](const RecordedRequest& r) { return _announcements(r); }, bearer);
    server.route(
        "GET", u"/api/desktop/announcements/{id}/attachments/{index}"_s,
        [this](const RecordedRequest& r) { return _attachment(r); }, bearer);
}

QString DemoSurveys::_caller(const RecordedRequest& request) const
{
    const DemoUser* user = demoUserWithToken(_users, request.bearerToken());
    // An unknown token gives an empty string, so the handlers can compare and look up the result
    // without a null check.
    return user ? user->email : QString();
}

// The list is filled only in the constructor and not resized afterwards, so the pointer holds for
// the whole request. _submit writes through it to change the stored survey.
QJsonObject* DemoSurveys::_survey(const QString& id)
{
    for (QJsonObject& s : _surveys) {
        if (s.value(u"id"_s).toString() == id)
            return &s;
    }
    return nullptr;
}

TestResponse DemoSurveys::_list(const RecordedRequest& r)
{
    const QString me = _caller(r);
    // Only these fields go into the list, which keeps the questions, the members' answers and the
    // results out of it. A field the survey lacks is left out instead of being sent as null.
    static const QStringList kListFields{u"id"_s,
                                         u"title"_s,
                                         u"workspaceLabel"_s,
                                         u"dueDateLabel"_s,
                                         u"participantCount"_s,
                                         u"responseCount"_s,
                                         u"isCompleted"_s,
                                         u"published"_s};
    QJsonArray items;
    for (const QJsonObject& s : std::as_const(_surveys)) {
        const bool organiser = s.value(u"organizerEmail"_s).toString() == me;
        // Drafts reach only their organiser.
        if (!s.value(u"published"_s).toBool() && !organiser)
            continue;
        QJsonObject item;
        for (const QString& field : kListFields) {
            if (s.contains(field))
                item.insert(field, s.value(field));
        }
        item.insert(u"isOrganizer"_s, organiser);
        items.append(item);
    }
    return TestResponse::json(QJsonObject{{u"items"_s, items}});
}

TestResponse DemoSurveys::_details(const RecordedRequest& r)
{
    const QJsonObject* s = _survey(r.params.value(u"id"_s));
    if (!s)
        return notFound();
    const QString me = _caller(r);
    const QJsonObject answers = s->value(u"answers"_s).toObject();
    // Answers are stored under the member's email, so having the key means having submitted.
    const bool answered = answers.contains(me);
    // For canSubmit, a boolean in the data wins; otherwise a survey is open unless it is
    // completed. With isCompleted true and no canSubmit the result is false, but with canSubmit
    // true it stays open.
    QJsonObject details{
        {u"surveyId"_s, s->value(u"id"_s)},
        {u"title"_s, s->value(u"title"_s)},
        {u"description"_s, s->value(u"description"_s)},
        {u"dueDateLabel"_s, s->value(u"dueDateLabel"_s)},
        {u"alreadySubmitted"_s, answered},
        {u"canSubmit"_s, s->value(u"canSubmit"_s).toBool(!s->value(u"isCompleted"_s).toBool())},
        {u"isOrganizer"_s, s->value(u"organizerEmail"_s).toString() == me},
        {u"items"_s, s->value(u"items"_s)}};
    // The member's own answers go back as a string of compact JSON, the same form in which _submit
    // receives them.
    if (answered)
        details.insert(
            u"answersJson"_s,
            QString::fromUtf8(QJsonDocument(answers.value(me).toObject()).toJson(QJsonDocument::Compact)));
    return TestResponse::json(details);
}

TestResponse DemoSurveys::_submit(const RecordedRequest& r)
{
    QJsonObject* s = _survey(r.params.value(u"id"_s));
    if (!s)
        return notFound();
    // Uses the same rule as canSubmit in _details, so the server refuses exactly those surveys
    // that the details report as closed.
    const bool open = s->value(u"canSubmit"_s).toBool(!s->value(u"isCompleted"_s).toBool());
    if (!open)
        return TestResponse::json(QJsonObject{{u"message"_s, u"This survey is closed."_s}}, 400);
    // The answers are JSON inside a JSON string, as in {"answersJson": "{\"q1\":2}"}, and so are
    // parsed twice. A missing string, broken JSON or an array is not an object and gets 400 before
    // anything is changed.
    const QJsonDocument answer =
        QJsonDocument::fromJson(r.json().toObject().value(u"answersJson"_s).toString().toUtf8());
    if (!answer.isObject())
        return TestResponse::json(QJsonObject{{u"message"_s, u"The answers could not be read."_s}}, 400);
    const QString me = _caller(r);
    QJsonObject answers = s->value(u"answers"_s).toObject();
    // Only a member's first submission counts: 4 responses become 5, and sending again replaces
    // the answers but leaves 5. This test must come before the insert below, which would make
    // every submission look like a repeat.
    if (!answers.contains(me))
        s->insert(u"responseCount"_s, s->value(u"responseCount"_s).toInt() + 1);
    answers.insert(me, answer.object());
    // answers is a copy taken from the survey, so the new entry is stored only once the whole
    // object is put back.
    s->insert(u"answers"_s, answers);
    return TestResponse::empty(204);
}

TestResponse DemoSurveys::_results(const RecordedRequest& r)
{
    const QJsonObject* s = _survey(r.params.value(u"id"_s));
    if (!s)
        return notFound();
    if (s->value(u"organizerEmail"_s).toString() != _caller(r))
        return organisersOnly();
    // The results are the survey's own "results" object, not a tally of submitted answers, so a
    // new submission does not change them.
    return TestResponse::json(s->value(u"results"_s).toObject());
}

TestResponse DemoSurveys::_export(const RecordedRequest& r)
{
    const QJsonObject* s = _survey(r.params.value(u"id"_s));
    const QString format = r.params.value(u"format"_s);
    // An unknown format is answered like an unknown survey, before the organiser check, so asking
    // for "xlsx" gives 404 to the organiser and to others alike.
    if (!s || (format != u"csv"_s && format != u"pdf"_s))
        return notFound();
    if (s->value(u"organizerEmail"_s).toString() != _caller(r))
        return organisersOnly();
    const QJsonObject results = s->value(u"results"_s).toObject();
    if (format == u"csv"_s)
        return TestResponse::bytes(resultsCsv(results), "text/csv; charset=utf-8");
    return TestResponse::bytes(resultsPdf(results), "application/pdf");
}

TestResponse DemoSurveys::_announcements(const RecordedRequest& r) const
{
    const QString status = r.queryValue(u"status"_s);
    QJsonArray items;
    for (const QJsonObject& n : _notices) {
        const bool archived = n.value(u"isArchived"_s).toBool();
        // Only "current" and "archived" filter; with no status or any other value, all
        // announcements are returned.
        if ((status == u"current"_s && archived) || (status == u"archived"_s && !archived))
            continue;
        items.append(n);
    }
    return TestResponse::json(QJsonObject{{u"items"_s, items}});
}

TestResponse DemoSurveys::_attachment(const RecordedRequest& r) const
{
    const QString id = r.params.value(u"id"_s);
    const QString index = r.params.value(u"index"_s);
    for (const QJsonObject& n : _notices) {
        if (n.value(u"id"_s).toString() != id)
            continue;
        for (const QJsonValue& a : n.value(u"attachments"_s).toArray()) {
            // The data may hold the index as text or as a number, while the route gives text. Both
            // 1 and "1" are brought to "1" before comparing.
            const QJsonValue at = a[u"index"_s];
            if ((at.isString() ? at.toString() : QString::number(at.toInt())) != index)
                continue;
            const QString name = a[u"fileName"_s].toString();
            // PDFs are generated as a single page with the announcement's subject and the file
            // name, so they need no file in the data folder.
            if (name.endsWith(u".pdf"_s)) {
                return TestResponse::bytes(
                    demoPdf({{n.value(u"subject"_s).toString(), name, u"Northwind Holdings"_s}}),
                    "application/pdf");
            }
            // The file of this name is one of the demo's own; a name from outside picks nothing.
            static const QHash<QString, QString> kFiles{
                {u"Board paper cover sheet.docx"_s, u"announcements/cover_sheet.docx"_s},
                {u"Sofia Lindqvist - biography.docx"_s, u"announcements/biography.docx"_s}};
            QFile file(_data.filePath(kFiles.value(name)));
            // The table is consulted before the open, so a name that is not in it ends in 404
            // without a file being opened. A listed file that cannot be read gets the same answer.
            if (!kFiles.contains(name) || !file.open(QIODevice::ReadOnly))
                return notFound();
            return TestResponse::bytes(file.readAll(), a[u"contentType"_s].toString().toUtf8());
        }
    }
    // Reached when no announcement has the id, or when none of its attachments has the index.
    return notFound();
}

} // namespace quorvel
