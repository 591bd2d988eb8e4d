/*
 * Shows a row of colour dots and hands the tapped colour to the coroutine that awaits it. A
 * ColourDot only paints itself and emits clicked; the dialog stores that dot's colour and accepts.
 * showAnnotationColourDialog then reads the stored colour and disposes of the dialog.
 */
#include "features/reviewpack/ui/annotation_colour_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

ColourDot::ColourDot(QColor color, int diameter, QWidget* parent) : QWidget(parent), _color(color)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(color.name());
}

void ColourDot::setSelected(bool selected, QColor selectedColor, double selectedWidth)
{
    _selected = selected;
    _selectedColor = selectedColor;
    _selectedWidth = selectedWidth;
    update();
}

void ColourDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = _selected ? _selectedWidth : 1;
    painter.setPen(QPen(_selected ? _selectedColor : QColor(0, 0, 0, qRound(0.26 * 255)), border));
    painter.setBrush(_color);
    // Qt centres the pen on the outline, so the circle is drawn in by half the border. A 40 pixel
    // dot with a 3 pixel border is inset by 1.5, and its stroke ends at the widget's edge instead
    // of being cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

void ColourDot::mouseReleaseEvent(QMouseEvent* event)
{
    // Sliding off the dot before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

AnnotationColourDialog::AnnotationColourDialog(QColor current, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"annotationColourDialog"_s);
    setWindowTitle(L10n::t(u"Annotation colour"_s));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::xxl, Space::xxxl, Space::xxl);
    column->setSpacing(Space::xl);
    auto* title = new KitText(
        L10n::t(u"Annotation colour"_s), TextStyle::titleSemibold, [] { return KitPalette::current().title; },
        this);
    title->setHeading(true);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::lg);
    for (QRgb rgb : kPalette) {
        const QColor color = QColor::fromRgba(rgb);
        auto* dot = new ColourDot(color, 40, this);
        dot->setObjectName(u"annotationColour_"_s + color.name().mid(1));
        // rgb() leaves out the alpha, so a translucent current colour still marks its dot. A
        // colour outside the palette marks none.
        dot->setSelected(color.rgb() == current.rgb(), Qt::black, 3);
        connect(dot, &ColourDot::clicked, this, [this, color] {
            // Stored before accept(), which ends the wait for the dialog's answer.
            _chosen = color;
            accept();
        });
        row->addWidget(dot);
    }
    column->addLayout(row);
}

QCoro::Task<std::optional<QColor>> showAnnotationColourDialog(QWidget* context, QColor current)
{
    // The parent window may be destroyed during the wait and take the dialog with it; the QPointer
    // then turns null and the result is none.
    QPointer<AnnotationColourDialog> dialog =
        new AnnotationColourDialog(current, context ? context->window() : nullptr);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    // A copy, so the result does not depend on the dialog's lifetime.
    const std::optional<QColor> chosen = answer == QDialog::Accepted ? dialog->chosen() : std::nullopt;
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quorvel
