/*
 * Paints a button that has both an icon and a label as one centred group, and leaves any other
 * button to QPushButton. face() measures the label and layoutFace() divides the style's contents
 * rectangle; paintEvent() then draws frame, icon and label in that order, so the frame does not
 * cover the other two.
 */
#include "core/widgets/kit_push_button.h"

#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The gap QPushButton's own size hint leaves between an icon and its label.
constexpr int kToolkitIconLabelSpacing = 4;

} // namespace

KitPushButton::Face KitPushButton::layoutFace(const QRect& contents, const QSize& iconSize, int labelWidth,
                                              Qt::LayoutDirection direction)
{
    // Kept at 0 or more, since std::clamp needs its upper bound no lower than its lower one. For
    // contents 100 wide at x 0, a 16 wide icon and a 50 wide label, the room is 76, the group 74,
    // the icon starts at 13 and the label at 37.
    const int room = std::max(0, contents.width() - iconSize.width() - kIconLabelSpacing);
    labelWidth = std::clamp(labelWidth, 0, room);
    const int group = iconSize.width() + kIconLabelSpacing + labelWidth;
    const int start = contents.x() + std::max(0, contents.width() - group) / 2;
    const QRect icon(QPoint(start, contents.y() + (contents.height() - iconSize.height()) / 2), iconSize);
    const QRect label(start + iconSize.width() + kIconLabelSpacing, contents.y(), labelWidth,
                      contents.height());
    // Right to left, the same example mirrors to the icon at 71 and the label at 13.
    return {QStyle::visualRect(direction, contents, icon), QStyle::visualRect(direction, contents, label)};
}

KitPushButton::KitPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
}

bool KitPushButton::_hasFace() const
{
    return !icon().isNull() && !text().isEmpty();
}

QString KitPushButton::_plainLabel() const
{
    return QString(text()).replace(u"&&"_s, u"&"_s);
}

KitPushButton::Face KitPushButton::face() const
{
    if (!_hasFace())
        return {};
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // Rounded up, so that a lost fraction of a pixel does not elide a label that fits.
    const int labelWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(_plainLabel()));
    return layoutFace(contents, iconSize(), labelWidth, layoutDirection());
}

int KitPushButton::_spacingBeyondToolkit() const
{
    return _hasFace() ? kIconLabelSpacing - kToolkitIconLabelSpacing : 0;
}

QSize KitPushButton::sizeHint() const
{
    return QPushButton::sizeHint() + QSize(_spacingBeyondToolkit(), 0);
}

void KitPushButton::paintEvent(QPaintEvent* event)
{
    if (!_hasFace()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const Face placed = face();

    // The frame alone, then the two parts where the kit puts them.
    QStyleOptionButton frame = option;
    // CE_PushButton draws text and icon as well, so leaving them in would show both twice.
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, frame);

    icon().paint(&painter, placed.icon, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                 isChecked() ? QIcon::On : QIcon::Off);

    QStyleOptionButton label = option;
    label.icon = QIcon();
    label.rect = placed.label;
    const QString shown =
        QFontMetricsF(font()).elidedText(_plainLabel(), Qt::ElideRight, placed.label.width());
    // The cut is made on the plain label so that it cannot split a doubled "&"; doubling again
    // keeps the style from reading a shortcut mark.
    label.text = QString(shown).replace(u'&', u"&&"_s);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
}

} // namespace quorvel
