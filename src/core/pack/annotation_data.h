#pragma once

#include "core/pack/ink_point.h"

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The drawing data of one annotation, carried as a JSON text under "annotationDataJson". `decode` reads
// every form servers and other clients write (points in the box, strokes in page fractions, colours and
// fonts at the root or in a "style" block); `encode` writes the one form this client sends.
struct AnnotationData {
    static constexpr double kDefaultLineWidth = 2.5;
    static constexpr const char* kDefaultFontFamily = "Segoe UI";
    static constexpr double kDefaultFontSize = 12;

    // Fully opaque; none: the reader's current colour.
    std::optional<QColor> color;
    double lineWidth = kDefaultLineWidth;
    // The annotation's box in page fractions, origin top-left.
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    // Every point of every stroke, in drawing order.
    QList<InkPoint> points;
    // Indexes into `points` at which a new stroke begins; the first stroke's 0 is not listed.
    QList<int> strokeBreaks;
    // True: points are fractions of the box; false: fractions of the page.
    bool pointsInBox = true;
    QString fontFamily;
    double fontSize = 0; // 0: not set
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool rtl = false;
    QString actionItemId;

    // Never fails: anything unreadable gives the empty drawing data.
    static AnnotationData decode(const QString& text);
    // The JSON text for "annotationDataJson", its keys in the order servers expect. `text` is the note or
    // label text; box values not given are the record's own.
    QString encode(const QString& type, const QString& text, std::optional<double> boxX = std::nullopt,
                   std::optional<double> boxY = std::nullopt, std::optional<double> boxWidth = std::nullopt,
                   std::optional<double> boxHeight = std::nullopt) const;
    // "#" and six hexadecimal digits read as an opaque colour (anything after them is ignored).
    static std::optional<QColor> _parseColor(const QJsonValue& value);

    // A font was chosen (the direction alone does not count).
    bool hasFont() const;
    // "#rrggbb" in lower case; empty without a colour.
    QString colorHex() const;
    // The points cut into strokes at the breaks; breaks out of order or beyond the points are skipped.
    QList<QList<InkPoint>> strokeList() const;
    // The same drawing data in another colour.
    AnnotationData copyWith(std::optional<QColor> newColor) const;
};

} // namespace quorvel
