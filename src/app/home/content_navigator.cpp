/*
 * Adds two ways of clearing a page stack to its plain push, and turns its page changes into
 * deferred depth reports.
 */
#include "app/home/content_navigator.h"

#include <QTimer>

namespace quorvel {

ContentNavigator::ContentNavigator(QWidget* root, QWidget* parent) : PageStack(root, parent)
{
    setObjectName(QStringLiteral("contentNavigator"));
    connect(this, &PageStack::pageChanged, this, &ContentNavigator::_report);
}

void ContentNavigator::replaceAll(QWidget* page)
{
    const int old = count();
    // The new page is shown before the old ones go, so the stack is never empty; counting down
    // keeps the remaining indexes valid.
    setCurrentIndex(addWidget(page));
    for (int i = old - 1; i >= 0; --i) {
        QWidget* gone = widget(i);
        removeWidget(gone);
        gone->deleteLater();
    }
    emit pageChanged(page);
}

void ContentNavigator::pushAboveFirst(QWidget* page)
{
    while (count() > 1) {
        QWidget* gone = widget(count() - 1);
        removeWidget(gone);
        gone->deleteLater();
    }
    push(page);
}

void ContentNavigator::_report()
{
    QTimer::singleShot(0, this, [this] { emit depthChanged(count()); });
}

} // namespace quorvel
