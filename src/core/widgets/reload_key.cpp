/*
 * Filters the events of one page and runs the callback on F5, consuming that press; other events
 * take their normal course.
 */
#include "core/widgets/reload_key.h"

#include <QKeyEvent>
#include <QWidget>

namespace quorvel {

ReloadKey::ReloadKey(QWidget* page, std::function<void()> reload) : QObject(page), _reload(std::move(reload))
{
    page->installEventFilter(this);
}

void ReloadKey::install(QWidget* page, std::function<void()> reload)
{
    // The page is the parent, so it deletes the filter with itself.
    new ReloadKey(page, std::move(reload));
}

bool ReloadKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        _reload();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
