#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// Meeting data that follows the calendar: "{{day:+3 09:00}}" in a data file stands for 09:00 local
// time three days after `startDay` ("{{day:-2 14:30}}" two days before), written as ISO-8601 with the
// local offset. The demo's meetings are thus today, upcoming and past whenever it runs.
QByteArray resolveDayTokens(QByteArray body, QDate startDay);

// One A4 page of a demo PDF: a heading, a line under it and a footer.
struct DemoPdfPage {
    QString heading;
    QString subheading;
    QString footer;
};

// `bodies`: lines of body text per page (which a PDF search finds), for as many pages as it has.
QByteArray demoPdf(const QList<DemoPdfPage>& pages, const QList<QStringList>& bodies = {});

// A small PDF of `pages` pages for a meeting's exported pack, each page naming the meeting, the
// variant and its number.
QByteArray demoPackPdf(const QString& meetingTitle, const QString& variant, int pages);

} // namespace quorvel
