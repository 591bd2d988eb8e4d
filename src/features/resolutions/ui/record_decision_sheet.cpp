/*
 * Asks the organiser for a decision in a modal sheet with three radio-like rows and a remarks
 * field. The rows are checkable buttons that paint themselves, and an exclusive button group keeps
 * one of them selected. Pressing the record button stores the answer and emits a signal.
 * askDecision listens for that signal, copies the answer, closes the sheet and resumes its caller
 * once the modal is closed or gone.
 */
#include "features/resolutions/ui/record_decision_sheet.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRowHeight = 52;
constexpr double kRecordDecisionSheetTint = 0.12;

} // namespace

// The colour comes as a function and is asked at each paint, so a tone taken from the palette
// follows a theme change.
DecisionChoiceRow::DecisionChoiceRow(QString value, const QString& label, AppIcon::Glyph icon,
                                     std::function<QColor()> color, QWidget* parent)
    : QAbstractButton(parent)
    , _value(std::move(value))
    , _icon(icon)
    , _color(std::move(color))
{
    // The object name carries the value, for example decision_approved.
    setObjectName(u"decision_"_s + _value);
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DecisionChoiceRow::sizeHint() const
{
    // The width is just a hint, since the row expands sideways. The fixed vertical policy holds
    // the height at 52.
    return {240, kRowHeight};
}

void DecisionChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KitPalette& palette = KitPalette::current();
    const QColor tone = _color();
    const bool on = isChecked();
    // Insetting by half a pixel puts the one-pixel border on whole pixels: a 300 by 52 row gets a
    // box from 0.5 to 299.5 across.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, Radius::mdPlus, Radius::mdPlus);
    if (on)
        p.fillPath(outline, KitPalette::tint(tone, kRecordDecisionSheetTint));
    p.setPen(QPen(on ? tone : palette.outline, on ? 1.5 : 1));
    p.drawPath(outline);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int h = height();
    // Places a full-height slot x pixels from the leading edge. In a row 300 wide, at(14, 20)
    // starts at 14 from left to right and at 300 - 14 - 20 = 266 from right to left. The callers
    // then shrink it to a centred square, so a mark of 20 in a height of 52 runs from 16 to 36.
    const auto at = [&](int x, int w) { return rtl ? QRectF(width() - x - w, 0, w, h) : QRectF(x, 0, w, h); };
    // The radio mark.
    const QRectF mark = at(14, 20).adjusted(0, (h - 20) / 2.0, 0, -(h - 20) / 2.0);
    p.setPen(QPen(on ? tone : palette.muted, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark.adjusted(1, 1, -1, -1));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        // The inset of 5 on each side leaves a dot 10 across inside the ring.
        p.drawEllipse(mark.adjusted(5, 5, -5, -5));
    }
    AppIcon::paint(p, at(44, 22).adjusted(0, (h - 22) / 2.0, 0, -(h - 22) / 2.0), _icon, tone, rtl);
    QFont font = this->font();
    font.setBold(on);
    p.setFont(font);
    p.setPen(palette.title);
    // The text starts 76 from the leading edge, and the width less 90 leaves 14 free at the
    // trailing edge.
    p.drawText(at(76, width() - 90),
               Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading), text());
    if (hasFocus()) {
        p.setPen(QPen(palette.primary, 2));
        // A selected row has left its tone as the brush. Without this reset the focus ring would
        // be filled and cover the label.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }
}

RecordDecisionSheet::RecordDecisionSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"recordDecisionSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::md, Space::xl, Space::xl);
    column->setSpacing(Space::mdPlus);
    auto* title = new KitText(
        L10n::t(u"Record decision"_s), TextStyle::titleSmallBold, [] { return KitPalette::current().title; },
        this);
    title->setHeading(true);
    column->addWidget(title);

    // Exclusive: tapping the selected row keeps it selected.
    auto* group = new QButtonGroup(this);
    // Wraps a constant colour in the function form that the rows expect.
    const auto fixed = [](QRgb rgb) { return [rgb] { return QColor::fromRgba(rgb); }; };
    _rows = {
        new DecisionChoiceRow(u"approved"_s, L10n::t(u"Approved"_s), AppIcon::checkCircle,
                              fixed(KitPalette::kGreen), this),
        new DecisionChoiceRow(u"notApproved"_s, L10n::t(u"Not approved"_s), AppIcon::close,
                              fixed(KitPalette::kRed), this),
        new DecisionChoiceRow(
            u"others"_s, L10n::t(u"Other"_s), AppIcon::menu, [] { return KitPalette::current().muted; },
            this),
    };
    for (DecisionChoiceRow* row : std::as_const(_rows)) {
        group->addButton(row);
        column->addWidget(row);
    }
    // Starts with approved selected, so the record button has an answer from the beginning.
    _rows.first()->setChecked(true);

    _remarks = new QPlainTextEdit(this);
    _remarks->setObjectName(u"remarksField"_s);
    _remarks->setPlaceholderText(L10n::t(u"Remarks (optional)"_s));
    _remarks->setAccessibleName(L10n::t(u"Remarks (optional)"_s));
    // Tab moves on to the record button instead of typing a tab into the remarks.
    _remarks->setTabChangesFocus(true);
    // The field may grow from one line to three. With a line spacing of 18 that is 18 to 54 pixels
    // plus the frame allowance.
    const int line = _remarks->fontMetrics().lineSpacing();
    _remarks->setMinimumHeight(line + Size::textBoxChrome);
    _remarks->setMaximumHeight(line * 3 + Size::textBoxChrome);
    column->addWidget(_remarks);

    _record = KitButton::filled(L10n::t(u"Record decision"_s), this, AppIcon::flag);
    _record->setObjectName(u"recordDecisionButton"_s);
    _record->setMinimumHeight(Size::controlLarge);
    connect(_record, &QPushButton::clicked, this, &RecordDecisionSheet::_recordPressed);
    column->addWidget(_record);
}

QString RecordDecisionSheet::selected() const
{
    for (DecisionChoiceRow* row : _rows) {
        if (row->isChecked())
            return row->value();
    }
    // Fallback for no checked row, which matches the initial selection.
    return u"approved"_s;
}

void RecordDecisionSheet::_recordPressed()
{
    // Must be set before the signal, because askDecision reads result() in its handler.
    _result = DecisionResult{selected(), _remarks->toPlainText().trimmed()};
    emit recorded();
}

QCoro::Task<std::optional<DecisionResult>> askDecision(QWidget* context)
{
    auto* sheet = new RecordDecisionSheet;
    KitModalSheet* modal = KitModalSheet::open(context, sheet);
    // The answer lives in a shared holder because the handler fills it and the coroutine reads it
    // after closing, when the sheet itself may be gone. Dismissal leaves it empty.
    auto result = std::make_shared<std::optional<DecisionResult>>();
    QObject::connect(sheet, &RecordDecisionSheet::recorded, modal, [sheet, modal, result] {
        *result = sheet->result();
        modal->dismiss();
    });
    co_await signalOrGone(modal, &KitModalSheet::closed);
    co_return *result;
}

} // namespace quorvel
