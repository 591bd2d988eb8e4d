/*
 * Converts annotation drawing data between JSON text and AnnotationData. Decoding accepts several
 * layouts, looking at the root first and then at the nested geometry or style object, and flattens
 * separate strokes into one point list plus break indexes. Encoding writes many values in both
 * places, so its output can be read by either route. strokeList turns the flat points and breaks
 * back into separate strokes.
 */
#include "core/pack/annotation_data.h"

#include "core/util/json_read.h"
#include "core/util/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The first of the values that is a real number.
std::optional<double> firstNumber(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue& v : values) {
        if (const std::optional<double> n = json::optionalNumber(v))
            return n;
    }
    return std::nullopt;
}

QJsonObject objectOrEmpty(const QJsonValue& v)
{
    return v.isObject() ? v.toObject() : QJsonObject();
}

// Strict test: the number 1 or the string "true" does not count as true.
bool isTrue(const QJsonValue& v)
{
    return v == QJsonValue(true);
}

QByteArray pointsText(const QList<InkPoint>& points)
{
    QJsonArray list;
    for (const InkPoint& p : points)
        list.append(p.toJson());
    return compactJson(list);
}

// Value of one hex digit in either case, or -1 for another character, which makes the whole colour
// unreadable.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QColor> AnnotationData::_parseColor(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString text = json::text(value);
    // Only the # and six digits are needed; later characters are ignored, so "#11223344" reads as
    // 112233.
    if (!text.startsWith(u'#') || text.size() < 7)
        return std::nullopt;
    QRgb rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return std::nullopt;
        // Each digit shifts the earlier ones left by four bits: "#1A2B3C" goes 0x1, 0x1A, 0x1A2
        // and ends as 0x1A2B3C.
        rgb = rgb * 16 + static_cast<QRgb>(digit);
    }
    // The accumulated value has a zero alpha byte; qRgb rebuilds it as opaque.
    return QColor::fromRgb(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)));
}

AnnotationData AnnotationData::decode(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Malformed JSON or a non-object root gives default data, the same as blank text, so callers
    // get no error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject root = document.object();
    const QJsonObject style = objectOrEmpty(root.value("style"_L1));
    const QJsonObject geometry = objectOrEmpty(root.value("geometry"_L1));

    AnnotationData d;
    d.color = _parseColor(root.value("color"_L1));
    // A colour that is present but unreadable also falls through to the next key.
    if (!d.color)
        d.color = _parseColor(root.value("strokeColor"_L1));
    if (!d.color)
        d.color = _parseColor(style.value("color"_L1));

    const QJsonValue rootPoints = root.value("points"_L1);
    const QJsonValue points = rootPoints.isArray() ? rootPoints : geometry.value("points"_L1);
    const QJsonValue strokes = root.value("strokes"_L1);
    // A points array, even an empty one, takes precedence over strokes.
    if (points.isArray()) {
        d.points = json::objects(points, &InkPoint::fromJson);
        const QJsonValue breaks = root.value("strokeBreaks"_L1);
        for (const QJsonValue& b : breaks.toArray()) {
            const qint64 index = json::integer(b);
            // A break is the index of the point that starts a new stroke. Index 0 is dropped
            // because the first stroke starts there anyway.
            if (index > 0)
                d.strokeBreaks.append(static_cast<int>(index));
        }
    } else if (strokes.isArray()) {
        for (const QJsonValue& stroke : strokes.toArray()) {
            if (!stroke.isArray())
                continue;
            const QList<InkPoint> read = json::objects(stroke, &InkPoint::fromJson);
            if (read.isEmpty())
                continue;
            // The break is recorded before appending, so it equals the index of the new stroke's
            // first point. Strokes of 3, 0 and 2 points give five points and the single break 3.
            if (!d.points.isEmpty())
                d.strokeBreaks.append(static_cast<int>(d.points.size()));
            d.points.append(read);
        }
        // Only the strokes form clears this flag; a points array leaves the default.
        d.pointsInBox = false;
    }

    d.lineWidth =
        firstNumber({root.value("lineWidth"_L1), root.value("strokeWidth"_L1)}).value_or(kDefaultLineWidth);
    d.x = firstNumber({root.value("x"_L1), geometry.value("x"_L1)});
    d.y = firstNumber({root.value("y"_L1), geometry.value("y"_L1)});
    d.width = firstNumber({root.value("width"_L1), geometry.value("width"_L1)});
    d.height = firstNumber({root.value("height"_L1), geometry.value("height"_L1)});

    d.fontFamily = json::text(root.value("fontFamily"_L1));
    if (d.fontFamily.isEmpty())
        d.fontFamily = json::text(style.value("fontFamily"_L1));
    // Zero stands for no size given; hasFont and encode both treat it that way.
    d.fontSize = firstNumber({root.value("fontSize"_L1), style.value("fontSize"_L1)}).value_or(0);
    d.bold = isTrue(root.value("bold"_L1)) || isTrue(style.value("bold"_L1));
    d.italic = isTrue(root.value("italic"_L1)) || isTrue(style.value("italic"_L1));
    d.underline = isTrue(root.value("underline"_L1)) || isTrue(style.value("underline"_L1));
    d.rtl = isTrue(root.value("rtl"_L1)) || isTrue(style.value("rtl"_L1)) ||
            json::text(root.value("direction"_L1)).toLower() == "rtl"_L1;
    d.actionItemId = json::text(root.value("actionItemId"_L1));
    return d;
}

QString AnnotationData::encode(const QString& type, const QString& text, std::optional<double> boxX,
                               std::optional<double> boxY, std::optional<double> boxWidth,
                               std::optional<double> boxHeight) const
{
    // An argument overrides the stored value whenever it is present, so an explicit 0 wins over x.
    const std::optional<double> box[] = {boxX ? boxX : x, boxY ? boxY : y, boxWidth ? boxWidth : width,
                                         boxHeight ? boxHeight : height};
    const QString boxKeys[] = {u"x"_s, u"y"_s, u"width"_s, u"height"_s};
    const QString hex = colorHex();

    // Values are already JSON text when appended; only the final call joins them into an object.
    JsonTextFields root{{u"type"_s, compactJson(type)}};
    if (!text.isEmpty()) {
        root.append({u"text"_s, compactJson(text)});
        if (type == "note"_L1)
            root.append({u"note"_s, compactJson(text)});
    }
    if (color)
        root.append({u"color"_s, compactJson(hex)});
    root.append({u"lineWidth"_s, compactJson(lineWidth)});
    root.append({u"strokeWidth"_s, compactJson(lineWidth)});
    JsonTextFields geometry;
    for (int i = 0; i < 4; ++i) {
        // An absent box value is left out of both root and geometry rather than written as 0.
        if (box[i]) {
            root.append({boxKeys[i], compactJson(*box[i])});
            geometry.append({boxKeys[i], compactJson(*box[i])});
        }
    }
    root.append({u"source"_s, compactJson(u"vesk-mobile"_s)});
    if (!points.isEmpty())
        geometry.append({u"points"_s, pointsText(points)});
    if (!geometry.isEmpty())
        root.append({u"geometry"_s, orderedJsonObject(geometry)});
    // The same points go under geometry and at the root; decode takes the root copy first.
    if (!points.isEmpty())
        root.append({u"points"_s, pointsText(points)});
    if (!strokeBreaks.isEmpty()) {
        QJsonArray breaks;
        for (int b : strokeBreaks)
            breaks.append(b);
        root.append({u"strokeBreaks"_s, compactJson(breaks)});
    }
    if (!actionItemId.isEmpty())
        root.append({u"actionItemId"_s, compactJson(actionItemId)});
    if (hasFont()) {
        // Once one font property is set, the whole group is written, with defaults for a missing
        // family or size. Bold alone therefore also stores the default family and size, which
        // decode then reads as set.
        const QString family = fontFamily.isEmpty() ? QString::fromLatin1(kDefaultFontFamily) : fontFamily;
        const double size = fontSize > 0 ? fontSize : kDefaultFontSize;
        const QString direction = rtl ? u"rtl"_s : u"ltr"_s;
        root.append({u"fontFamily"_s, compactJson(family)});
        root.append({u"fontSize"_s, compactJson(size)});
        root.append({u"bold"_s, compactJson(bold)});
        root.append({u"italic"_s, compactJson(italic)});
        root.append({u"underline"_s, compactJson(underline)});
        root.append({u"direction"_s, compactJson(direction)});
        JsonFields styleFields{{u"fontFamily"_s, family},  {u"fontSize"_s, size},       {u"bold"_s, bold},
                               {u"italic"_s, italic},      {u"underline"_s, underline}, {u"rtl"_s, rtl},
                               {u"direction"_s, direction}};
        if (color)
            styleFields.append({u"color"_s, hex});
        root.append({u"style"_s, orderedJsonObject(styleFields)});
    }
    return QString::fromUtf8(orderedJsonObject(root));
}

bool AnnotationData::hasFont() const
{
    return !fontFamily.isEmpty() || fontSize > 0 || bold || italic || underline;
}

QString AnnotationData::colorHex() const
{
    if (!color)
        return {};
    // The mask drops alpha, and zero padding keeps six digits: red 0, green 10, blue 255 gives
    // "#000aff".
    return u"#%1"_s.arg(static_cast<uint>(color->rgb() & 0xFFFFFFu), 6, 16, QChar(u'0'));
}

QList<QList<InkPoint>> AnnotationData::strokeList() const
{
    if (points.isEmpty())
        return {};
    if (strokeBreaks.isEmpty())
        return {points};
    QList<QList<InkPoint>> strokes;
    qsizetype start = 0;
    for (int b : strokeBreaks) {
        // Breaks that do not advance or that pass the end are skipped, so no stroke is empty. With
        // five points and breaks 3, 2, 9, only 3 cuts, giving strokes of 3 and 2 points.
        if (b > start && b <= points.size()) {
            strokes.append(points.mid(start, b - start));
            start = b;
        }
    }
    // A break equal to the point count has already closed the last stroke, leaving no tail to add.
    if (start < points.size())
        strokes.append(points.mid(start));
    return strokes;
}

AnnotationData AnnotationData::copyWith(std::optional<QColor> newColor) const
{
    AnnotationData copy = *this;
    // Passing nullopt removes the colour instead of keeping the current one.
    copy.color = newColor;
    return copy;
}

} // namespace quorvel
