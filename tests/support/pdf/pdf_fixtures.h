#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace quorvel::testing {

// One link annotation the fixture document carries, with what a reader of it should find.
struct PdfFixtureLink {
    QString name; // row name for tables
    int page = 0; // page index (from 0) the link sits on
    QRectF rect;  // in points of the page as shown: origin bottom-left, after the box origin and rotation
    QString url;  // the URL a reader should give, or empty
    int targetPage = 0; // the destination page (from 1) a reader should give, or 0
};

// A word drawn on a page, with where it was drawn (points of the page as shown, origin top-left).
struct PdfFixtureWord {
    QString text;
    int page = 0;
    QRectF rect;
};

// PDF documents built in memory for tests, the benchmark and the demo: pages drawn by QPdfWriter, then
// links, destinations, an outline, encryption and damage added with qpdf.
struct PdfFixtures {
    // Pages: A4, Letter, A4 landscape, A4 with its MediaBox origin moved, A4 turned by /Rotate 90.
    // Every link has a box drawn under it in `linkBoxColor`.
    QByteArray document;
    QList<QSizeF> pageSizes; // as shown, in points
    QList<PdfFixtureLink> links;
    QList<PdfFixtureWord> words;
    QColor linkBoxColor;
    // Page 3 (index 2) also has links to this URL whose rectangles are absurdly large, far off the page
    // or empty: none of them may be listed.
    QString absurdLinkUrl = QStringLiteral("https://example.org/absurd");

    // The same pages encrypted: opening needs `userPassword`; the other copy has only an owner password.
    QByteArray userPasswordCopy;
    QByteArray ownerOnlyCopy;
    static constexpr const char* userPassword = "board-2026";

    // Inputs that are not a usable PDF, by name: "truncated", "garbled xref", "page tree loop",
    // "three bytes", "html error page".
    QMap<QString, QByteArray> damaged;

    // One page whose content stream inflates to 4 GiB: well-formed, but reading the page needs more
    // memory than any reader should give it.
    QByteArray decompressionBomb;
};

// Built once per process and shared.
const PdfFixtures& pdfFixtures();

// A PDF of `objects` (dictionaries and streams as written in the file) numbered from 1, the first the
// catalogue, with a plain cross-reference table.
QByteArray assemblePdf(const QList<QByteArray>& objects);

} // namespace quorvel::testing
