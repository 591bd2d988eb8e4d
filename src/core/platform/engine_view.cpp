#include "core/platform/engine_view.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

EngineView::EngineView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setRootView(QWidget* root)
{
    if (_root == root)
        return;
    if (_root) {
        _root->removeEventFilter(this);
        _root->deleteLater();
    }
    _root = root;
    if (!root)
        return;
    layout()->addWidget(root);
    root->installEventFilter(this);
    setFocusProxy(root);
    forceRedraw();
}

void EngineView::forceRedraw()
{
    if (!_root)
        return;
    if (window()->isVisible()) {
        _root->update();
        return;
    }
    // Hidden: draw the frame off screen; the paint events it sends count as the frame. Every widget
    // gets its paint event over its whole area (layout, style, text shaping and the glyph and icon
    // caches all do their work, and the shown window's first paint finds them ready), but the image
    // is thrown away, so it is one pixel: a window-sized one would be 3.7 MB of fresh memory filled
    // once only to be freed, and showing the window paints every pixel again anyway.
    QTimer::singleShot(0, this, [this] {
        if (!_root || window()->isVisible())
            return;
        window()->ensurePolished();
        if (auto* l = layout())
            l->activate();
        QImage frame(1, 1, QImage::Format_ARGB32_Premultiplied);
        render(&frame, QPoint(), QRegion(rect()), RenderFlags(DrawChildren));
    });
}

bool EngineView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _root && event->type() == QEvent::Paint)
        _noteFrame();
    return QWidget::eventFilter(watched, event);
}

void EngineView::_noteFrame()
{
    if (_frameNoticePending)
        return;
    // Report after the paint finishes, once per batch of paint events.
    _frameNoticePending = true;
    QTimer::singleShot(0, this, [this] {
        _frameNoticePending = false;
        ++_frames;
        Q_EMIT frameDrawn();
    });
}

} // namespace quorvel
