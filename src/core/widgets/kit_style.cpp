#include "core/widgets/kit_style.h"

#include "core/widgets/kit_combo_chevron.h"

#include <QComboBox>
#include <QStyleFactory>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        KitComboChevron::attach(combo);
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    if (hint == SH_UnderlineShortcut) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        _nextLabel = button ? std::optional<QStyleOptionButton>(*button) : std::nullopt;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int KitStyle::labelAlignment(const QStyleOptionButton& button, int flags, const QString& text)
{
    if (button.direction != Qt::RightToLeft || button.icon.isNull() || text != button.text)
        return flags;
    if (!(flags & (Qt::AlignLeft | Qt::AlignRight)) || (flags & Qt::AlignAbsolute))
        return flags;
    // Right to left the icon stands at the label's right: the label keeps to that side of its box, on the
    // screen, whatever direction the painter was given (a painter set right to left would turn a plain
    // right alignment into a left one and put the label at the button's far edge).
    return (flags & ~(Qt::AlignLeft | Qt::AlignRight)) | Qt::AlignRight | Qt::AlignAbsolute;
}

void KitStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                            bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    const std::optional<QStyleOptionButton> label = std::exchange(_nextLabel, std::nullopt);
    QProxyStyle::drawItemText(painter, rect, label ? labelAlignment(*label, flags, text) : flags, palette,
                              enabled, text, textRole);
}

} // namespace quorvel
