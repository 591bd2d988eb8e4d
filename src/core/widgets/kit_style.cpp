#include "core/widgets/kit_style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The widget whose paint event is being handled. A window drawn into a picture paints its children
// with its own painter, whose device is then not the child.
QPointer<QWidget>& widgetBeingPainted()
{
    static QPointer<QWidget> painted;
    return painted;
}

} // namespace

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool KitStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        widgetBeingPainted() = static_cast<QWidget*>(watched);
    return QProxyStyle::eventFilter(watched, event);
}

int KitStyle::labelAlignment(const QPainter* painter, int flags, const QString& text)
{
    const auto* button = painter ? dynamic_cast<const QPushButton*>(painter->device()) : nullptr;
    if (!button)
        button = qobject_cast<const QPushButton*>(widgetBeingPainted().data());
    if (!button || button->layoutDirection() != Qt::RightToLeft || button->icon().isNull())
        return flags;
    if (!(flags & (Qt::AlignLeft | Qt::AlignRight)) || (flags & Qt::AlignAbsolute) || text != button->text())
        return flags;
    // Right to left the icon stands at the label's right: the label keeps to that side of its box, on the
    // screen, whatever direction the painter was given (a painter set right to left would turn a plain
    // right alignment into a left one and put the label at the button's far edge).
    return (flags & ~(Qt::AlignLeft | Qt::AlignRight)) | Qt::AlignRight | Qt::AlignAbsolute;
}

void KitStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                            bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    QProxyStyle::drawItemText(painter, rect, labelAlignment(painter, flags, text), palette, enabled, text,
                              textRole);
}

} // namespace quorvel
