#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRectF>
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

// A link annotation of a demo page: a web, mail or telephone address, or a page of the document.
struct DemoPdfLink {
    int page = 0;   // from 0
    QRectF rect;    // PDF points, origin bottom-left: x, y (lower edge), width, height
    QString url;    // or empty
    int target = 0; // page from 1, or 0
};

// Where line `line` of a page's body text lies, as a link rectangle.
QRectF demoBodyLineRect(int line);

// `bodies`: lines of body text per page (which a PDF search finds), for as many pages as it has.
QByteArray demoPdf(const QList<DemoPdfPage>& pages, const QList<QStringList>& bodies = {},
                   const QList<DemoPdfLink>& links = {});

// A small PDF of `pages` pages for a meeting's exported pack, each page naming the meeting, the
// variant and its number.
QByteArray demoPackPdf(const QString& meetingTitle, const QString& variant, int pages);

} // namespace quorvel
