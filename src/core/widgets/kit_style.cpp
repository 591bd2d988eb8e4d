#include "core/widgets/kit_style.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace quorvel {

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

int KitStyle::labelAlignment(const QPainter* painter, int flags, const QString& text)
{
    const auto* button = painter ? dynamic_cast<const QPushButton*>(painter->device()) : nullptr;
    if (!button || button->layoutDirection() != Qt::RightToLeft || button->icon().isNull())
        return flags;
    if (!(flags & Qt::AlignLeft) || (flags & Qt::AlignAbsolute) || text != button->text())
        return flags;
    return (flags & ~Qt::AlignLeft) | Qt::AlignRight;
}

void KitStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                            bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    QProxyStyle::drawItemText(painter, rect, labelAlignment(painter, flags, text), palette, enabled, text,
                              textRole);
}

} // namespace quorvel
