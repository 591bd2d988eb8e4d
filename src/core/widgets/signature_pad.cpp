/*
 * Lets a user draw a signature, keeps it for reuse and renders it as a PNG. The canvas collects
 * strokes in widget pixels and hands them out as fractions of its size, the form in which they are
 * stored, returned and rendered. The dialog loads a saved signature, seeds the canvas once that
 * has a size, and follows its ink signal to enable the buttons. Confirming builds the result,
 * updates the store and closes; showSignatureDialog awaits that end and returns the result or
 * nothing.
 */
#include "core/widgets/signature_pad.h"

#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"

#include <QBuffer>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kContentWidth = 460;
constexpr int kMaxFormHeight = 520;
constexpr QRgb kHintColour = 0xFF65728A;
constexpr QRgb kAreaBorder = 0xFFCBD5E1;
constexpr double kAreaRadius = 8;
constexpr double kPngStroke = 2.4;
constexpr double kPngDot = 1.2;

// A press without movement leaves one point, which does not count as part of a signature. Order is
// kept, and the result may be empty.
StrokeList strokesWithTwoPoints(const StrokeList& strokes)
{
    StrokeList kept;
    for (const QList<QPointF>& stroke : strokes)
        if (stroke.size() >= 2)
            kept.append(stroke);
    return kept;
}

// A tick with its explaining line under the label.
QCheckBox* addTick(QVBoxLayout* column, const QString& objectName, const QString& label, const QString& line,
                   QWidget* parent)
{
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(objectName);
    column->addWidget(box);
    auto* text = new KitText(
        line, {.pixelSize = 12}, [] { return KitPalette::mutedText(); }, parent);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(0, 0, 0, 0);
    // Lines the text up with the label: the style's tick box width plus a gap of 6.
    indented->addSpacing(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
    indented->addWidget(text, 1);
    column->addLayout(indented);
    return box;
}

} // namespace

// --- the saved signature -----------------------------------------------------------------------------------

void saveSignature(const SavedSignatureSlot& slot, const SavedSignature& saved)
{
    // An unusable slot makes saving do nothing, and nothing is reported to the caller.
    if (!slot.isUsable())
        return;
    QJsonArray strokes;
    for (const QList<QPointF>& stroke : saved.strokes) {
        QJsonArray points;
        for (const QPointF& p : stroke)
            points.append(QJsonObject{{u"x"_s, p.x()}, {u"y"_s, p.y()}});
        // Each stroke becomes an array of points, as in
        // {"strokes":[[{"x":0.1,"y":0.5},{"x":0.2,"y":0.4}]],"signerName":""}. loadSavedSignature
        // reads the same keys, so both must change together.
        strokes.append(points);
    }
    const QJsonObject object{{u"strokes"_s, strokes}, {u"signerName"_s, saved.signerName}};
    slot.store->setString(slot.key(),
                          QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    slot.store->flush();
}

// Reading is all or nothing: one malformed stroke or point rejects the whole entry, so the caller
// gets either a drawable signature or none.
std::optional<SavedSignature> loadSavedSignature(const SavedSignatureSlot& slot)
{
    if (!slot.isUsable())
        return std::nullopt;
    const QString text = slot.store->getString(slot.key()).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue strokesValue = object.value(u"strokes"_s);
    // A missing or null list passes here, reads as an empty array and ends as "nothing saved"
    // further down. Any other type is rejected at once.
    if (!strokesValue.isUndefined() && !strokesValue.isNull() && !strokesValue.isArray())
        return std::nullopt;
    StrokeList strokes;
    for (const QJsonValue& strokeValue : strokesValue.toArray()) {
        if (!strokeValue.isArray())
            return std::nullopt;
        QList<QPointF> stroke;
        for (const QJsonValue& pointValue : strokeValue.toArray()) {
            // A value that is no object turns into an empty one, whose coordinates then fail the
            // number test.
            const QJsonObject point = pointValue.toObject();
            const QJsonValue x = point.value(u"x"_s);
            const QJsonValue y = point.value(u"y"_s);
            if (!x.isDouble() || !y.isDouble())
                return std::nullopt;
            stroke.append({x.toDouble(), y.toDouble()});
        }
        strokes.append(stroke);
    }
    // An entry with nothing but single points is left empty by this and counts as no saved
    // signature.
    strokes = strokesWithTwoPoints(strokes);
    if (strokes.isEmpty())
        return std::nullopt;
    const QJsonValue name = object.value(u"signerName"_s);
    // A missing or null name is accepted and becomes an empty string; a number or an object
    // rejects the entry.
    if (!name.isUndefined() && !name.isNull() && !name.isString())
        return std::nullopt;
    return SavedSignature{strokes, name.toString()};
}

void clearSavedSignature(const SavedSignatureSlot& slot)
{
    if (!slot.isUsable())
        return;
    slot.store->remove(slot.key());
    slot.store->flush();
}

// Expects fractions from 0 to 1 and stretches them to the fixed image size, whatever the size of
// the area they were drawn in. Returns plain base64, or an empty string if the image cannot be
// created or encoded.
QString renderSignatureStrokesToPngBase64(const StrokeList& strokes)
{
    QImage image(kSignaturePngWidth, kSignaturePngHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto at = [](const QPointF& p) {
            return QPointF(p.x() * kSignaturePngWidth, p.y() * kSignaturePngHeight);
        };
        for (const QList<QPointF>& stroke : strokes) {
            if (stroke.isEmpty())
                continue;
            // A path with one point would have no line to draw, so it becomes a dot. Its radius of
            // 1.2 makes it 2.4 across, as thick as a stroke.
            if (stroke.size() == 1) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawEllipse(at(stroke.first()), kPngDot, kPngDot);
                continue;
            }
            QPainterPath path(at(stroke.first()));
            for (qsizetype i = 1; i < stroke.size(); ++i)
                path.lineTo(at(stroke[i]));
            painter.setPen(QPen(Qt::black, kPngStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QString::fromLatin1(bytes.toBase64());
}

// --- the drawing area --------------------------------------------------------------------------------------

SignatureCanvas::SignatureCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"signatureCanvas"_s);
    setAccessibleName(L10n::t(u"Draw your signature in the box below"_s));
    setCursor(Qt::CrossCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth, so the area can keep its proportions.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SignatureCanvas::heightForWidth(int width) const
{
    return qRound(width / kAspect);
}

QSize SignatureCanvas::sizeHint() const
{
    return {kContentWidth, heightForWidth(kContentWidth)};
}

// The stroke being drawn counts from its second point, so the dialog's buttons come on before the
// mouse is released.
bool SignatureCanvas::hasInk() const
{
    return std::any_of(_strokes.cbegin(), _strokes.cend(), [](const auto& s) { return s.size() >= 2; }) ||
           (_current && _current->size() >= 2);
}

void SignatureCanvas::clear()
{
    _strokes.clear();
    // This also drops a stroke in progress; further moves are ignored until the next press.
    _current.reset();
    update();
    emit inkChanged();
}

// Replaces the whole drawing, including a stroke in progress. The canvas needs its size first,
// since the fractions are multiplied by it: 0.5 becomes 230 in an area 460 wide, but 0 in one
// without width.
void SignatureCanvas::setNormalised(const StrokeList& strokes)
{
    _strokes.clear();
    _current.reset();
    for (const QList<QPointF>& stroke : strokes) {
        QList<QPointF> scaled;
        for (const QPointF& p : stroke)
            scaled.append({p.x() * width(), p.y() * height()});
        _strokes.append(scaled);
    }
    // Records the size these pixels belong to, from which the next resize scales them.
    _drawnAt = size();
    update();
    emit inkChanged();
}

// Gives nothing while the area has no size to divide by, and an empty list when there is no
// finished stroke of two points. A stroke still in progress is left out.
std::optional<StrokeList> SignatureCanvas::normalised() const
{
    if (width() <= 0 || height() <= 0)
        return std::nullopt;
    StrokeList out;
    for (const QList<QPointF>& stroke : strokesWithTwoPoints(_strokes)) {
        QList<QPointF> points;
        // A drag may leave the area while the button is held, so points can lie outside it: x =
        // 483 in a width of 460 gives 1.05 and is cut to 1.
        for (const QPointF& p : stroke)
            points.append({std::clamp(p.x() / width(), 0.0, 1.0), std::clamp(p.y() / height(), 0.0, 1.0)});
        out.append(points);
    }
    return out;
}

void SignatureCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(area, kAreaRadius, kAreaRadius);
    painter.fillPath(clip, Qt::white);
    painter.save();
    // Keeps strokes that run outside the area off the rounded corners. The clip is lifted before
    // the border is drawn, so the border shows at full width and on top of the ink.
    painter.setClipPath(clip);
    StrokeList shown = _strokes;
    // The unfinished stroke goes into the copy only, so painting leaves the stored drawing as it
    // is.
    if (_current)
        shown.append(*_current);
    SignatureCanvasPainter(std::make_shared<const StrokeList>(shown)).paint(painter, size());
    painter.restore();
    painter.setPen(QPen(QColor::fromRgba(kAreaBorder), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

void SignatureCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The drawing keeps its place in the area when the area is laid out anew.
    const QSize before = std::exchange(_drawnAt, size());
    // Without an earlier size there is nothing to scale from.
    if (before.width() > 0 && before.height() > 0 && before != size()) {
        // Widening from 400 to 460 gives 1.15, which moves a point at x = 100 to 115.
        const double sx = double(width()) / before.width();
        const double sy = double(height()) / before.height();
        const auto scale = [sx, sy](QList<QPointF>& stroke) {
            for (QPointF& p : stroke)
                p = QPointF(p.x() * sx, p.y() * sy);
        };
        for (QList<QPointF>& stroke : _strokes)
            scale(stroke);
        if (_current)
            scale(*_current);
    }
    // Sent after the scaling, because a listener may replace the drawing in pixels of the new
    // size.
    emit laidOut();
}

void SignatureCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The stroke starts with one point, which is not ink yet, so inkChanged is not sent here.
    _current = QList<QPointF>{event->position()};
    update();
}

void SignatureCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!_current)
        return;
    const QPointF d = event->position() - _current->last();
    // Squared lengths avoid a square root. The distance is taken from the last kept point, so a
    // slow movement adds up until it is long enough instead of being lost.
    if (d.x() * d.x() + d.y() * d.y() >= kMinStepSquared) {
        _current->append(event->position());
        update();
        emit inkChanged();
    }
}

// Ends the stroke and drops it if it never got a second point. The position of the release itself
// is not added.
void SignatureCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_current)
        return;
    if (_current->size() >= 2)
        _strokes.append(*_current);
    _current.reset();
    update();
    emit inkChanged();
}

// --- the dialog --------------------------------------------------------------------------------------------

SignatureDialog::SignatureDialog(const QString& signerName, int signAllCount, SavedSignatureSlot slot,
                                 QWidget* parent)
    : QDialog(parent)
    , _slot(std::move(slot))
{
    setObjectName(u"signatureDialog"_s);
    setWindowTitle(L10n::t(u"Sign"_s));
    // The margins of 24 on both sides take up the extra 48, which leaves 460 for the content.
    setFixedWidth(kContentWidth + 48);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* heading = new KitText(
        L10n::t(u"Sign"_s), {.pixelSize = 18, .weight = QFont::DemiBold},
        [] { return KitPalette::current().title; }, this);
    heading->setHeading(true);
    outer->addWidget(heading);

    auto* scroll = new KitScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hint = new KitText(
        L10n::t(u"Draw your signature in the box below"_s), {.pixelSize = 13},
        [] { return QColor::fromRgba(kHintColour); }, content);
    column->addWidget(hint);
    column->addSpacing(10);
    _canvas = new SignatureCanvas(content);
    // The height is fixed for the same 460, so the drawing area is not squeezed when the window is
    // short; the form scrolls instead.
    _canvas->setFixedHeight(_canvas->heightForWidth(kContentWidth));
    column->addWidget(_canvas);
    column->addSpacing(12);
    _name = new QLineEdit(content);
    _name->setObjectName(u"signatureSignerName"_s);
    _name->setPlaceholderText(L10n::t(u"Signed by"_s));
    _name->setAccessibleName(L10n::t(u"Signed by"_s));
    _name->setText(signerName);
    column->addWidget(_name);
    column->addSpacing(4);
    _save = addTick(column, u"signatureSaveForReuse"_s, L10n::t(u"Save signature for future use"_s),
                    L10n::t(u"Reuse this signature next time without redrawing"_s), content);
    // With fewer than two documents there is no such tick, which is why _confirm tests the pointer
    // before asking it.
    if (signAllCount >= 2) {
        column->addSpacing(4);
        _signAll =
            addTick(column, u"signatureSignAll"_s, L10n::f(u"Sign all {0} documents"_s, {signAllCount}),
                    L10n::t(u"Apply this signature to every unsigned document"_s), content);
    }
    column->addStretch(1);
    scroll->setContent(content);
    // The whole form shows without scrolling unless the window is too short for it.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), kMaxFormHeight));
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    _clear = KitButton::text(L10n::t(u"Clear"_s), this);
    _clear->setObjectName(u"signatureClear"_s);
    connect(_clear, &QPushButton::clicked, _canvas, &SignatureCanvas::clear);
    actions->addWidget(_clear);
    actions->addStretch(1);
    QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    cancel->setObjectName(u"signatureCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    _use = KitButton::filled(L10n::t(u"Use signature"_s), this);
    _use->setObjectName(u"signatureUse"_s);
    // Keeps the dialog from choosing this button for the Enter key, for instance while the name is
    // being typed.
    _use->setAutoDefault(false);
    connect(_use, &QPushButton::clicked, this, &SignatureDialog::_confirm);
    actions->addWidget(_use);
    outer->addLayout(actions);

    // Connected before the seeding below, so that the ink it adds reaches the buttons.
    connect(_canvas, &SignatureCanvas::inkChanged, this, &SignatureDialog::_refresh);
    connect(_canvas, &SignatureCanvas::laidOut, this, &SignatureDialog::_maybeSeedSaved);

    if (const std::optional<SavedSignature> saved = loadSavedSignature(_slot)) {
        _hadSaved = true;
        _save->setChecked(true);
        // Held back until the canvas has a size, because the strokes are fractions.
        _pendingSeed = saved->strokes;
        // The caller's name wins; the saved one only fills a blank field.
        if (_name->text().trimmed().isEmpty() && !saved->signerName.isEmpty())
            _name->setText(saved->signerName);
    }
    _refresh();
    // Covers a canvas that already has a size; otherwise its laidOut signal leads here. Strokes
    // seeded now are scaled along with later resizes.
    _maybeSeedSaved();
}

void SignatureDialog::_maybeSeedSaved()
{
    if (_seeded || !_pendingSeed || _canvas->width() <= 0 || _canvas->height() <= 0)
        return;
    // Set before the drawing is looked at, so there is one attempt only. After "Clear" a resize
    // does not bring the saved signature back.
    _seeded = true;
    const StrokeList seed = *std::exchange(_pendingSeed, std::nullopt);
    // A drawing begun before the area was laid out is the user's: it is not replaced.
    if (!_canvas->strokes().isEmpty() || _canvas->currentStroke())
        return;
    _canvas->setNormalised(seed);
}

void SignatureDialog::_refresh()
{
    // Both buttons depend on ink alone; an empty name does not stop the user from confirming.
    const bool ink = _canvas->hasInk();
    _clear->setEnabled(ink);
    _use->setEnabled(ink);
}

void SignatureDialog::_confirm()
{
    const std::optional<StrokeList> strokes = _canvas->normalised();
    // Without a finished stroke there is nothing to return, so this ends like "Cancel" and leaves
    // the store alone.
    if (!strokes || strokes->isEmpty()) {
        reject();
        return;
    }
    SignatureResult result;
    result.strokes = *strokes;
    result.signerName = _name->text().trimmed();
    result.saveForReuse = _save->isChecked();
    result.signAll = _signAll && _signAll->isChecked();
    // A set tick overwrites the saved signature. A cleared tick removes one that was loaded when
    // the dialog opened, and without one the store is not touched.
    if (result.saveForReuse)
        saveSignature(_slot, SavedSignature{result.strokes, result.signerName});
    else if (_hadSaved)
        clearSavedSignature(_slot);
    // Stored before accept, since the code waiting for the dialog reads it once the dialog has
    // ended.
    _answer = result;
    accept();
}

// The arguments come by value because the coroutine goes on after the call returns. The result is
// empty when the dialog is cancelled or destroyed.
QCoro::Task<std::optional<SignatureResult>> showSignatureDialog(QWidget* context, QString signerName,
                                                                int signAllCount, SavedSignatureSlot slot)
{
    QPointer<SignatureDialog> dialog =
        new SignatureDialog(signerName, signAllCount, std::move(slot), context ? context->window() : nullptr);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    // The parent window may have deleted the dialog during the wait; the QPointer is null then.
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the dialog is handed over for deletion.
    const std::optional<SignatureResult> result =
        answer == QDialog::Accepted ? dialog->answer() : std::nullopt;
    dialog->deleteLater();
    co_return result;
}

} // namespace quorvel
