#include "core/guide/page_guide.h"

#include "core/guide/guide_overlay.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>

namespace quorvel {

namespace {

bool g_showing = false;
QPointer<GuideOverlay> g_overlay;

} // namespace

QFuture<void> PageGuide::start(QWidget* context, const QList<GuideStep>& steps)
{
    if (g_showing || !context)
        return QtFuture::makeReadyFuture();
    QList<GuideStep> kept;
    for (const GuideStep& step : steps) {
        if (!step.title.trimmed().isEmpty())
            kept.append(step);
    }
    if (kept.isEmpty())
        return QtFuture::makeReadyFuture();

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto layer = std::make_shared<QPointer<GuideOverlay>>();
    // Ends once: clears the flag, completes the future.
    auto finish = [promise, ended = std::make_shared<bool>(false)] {
        if (std::exchange(*ended, true))
            return;
        g_showing = false;
        promise->finish();
    };
    // Removes the layer when it is still there, then ends.
    auto end = [layer, finish] {
        if (GuideOverlay* overlay = layer->data()) {
            layer->clear();
            overlay->hide();
            overlay->deleteLater();
        }
        finish();
    };
    g_showing = true;
    auto* overlay = new GuideOverlay(context->window(), std::move(kept), end);
    *layer = overlay;
    g_overlay = overlay;
    // A window closed under the guide takes the layer with it; the guide has ended then too. The layer
    // is no GuideOverlay any more by then (a widget announces its end from its base's destructor), so
    // nothing may reach it as one.
    QObject::connect(overlay, &QObject::destroyed, [layer, finish] {
        layer->clear();
        g_overlay.clear();
        finish();
    });
    return promise->future();
}

bool PageGuide::isShowing()
{
    return g_showing;
}

GuideOverlay* PageGuide::current()
{
    return g_overlay;
}

} // namespace quorvel
