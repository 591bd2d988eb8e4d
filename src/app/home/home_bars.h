#pragma once

#include "core/widgets/app_glyph.h"

#include <QToolButton>
#include <QWidget>
#include <functional>

namespace quorvel {

class HomeShellHost;
class KitText;
class ProviderScope;

// A count on an icon button, at its top end: hidden at 0 or less, the number up to 99, "99+" beyond.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* button);

    void setCount(int count);
    QString label() const { return _label; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();

    QString _label;
};

// An icon button of the home bars, with its tooltip (also its accessible name).
QToolButton* barAction(AppGlyph icon, const QString& tooltip, std::function<QColor()> color, QWidget* parent);

// The bell: the unread notification count as a badge; a tap opens the notification list on the
// nearest navigator and, once that page has closed, fetches the count and the list again.
class NotifBell : public QToolButton {
    Q_OBJECT
public:
    NotifBell(ProviderScope& scope, QWidget* parent);

    CountBadge* badge() const { return _badge; }
    void open();

private:
    ProviderScope& _scope;
    CountBadge* _badge;
};

// Puts the messaging watcher's total unread count on `button` as a badge.
CountBadge* addChatUnreadBadge(ProviderScope& scope, QToolButton* button);

// The help action, the offline status slot, the bell, chats, assistant, offline meetings, profile and
// sign-out of the wide layout's content area, over the section's title.
class ContentTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;

    ContentTopBar(ProviderScope& scope, HomeShellHost* shell, const QString& title,
                  QWidget* parent = nullptr);
};

// The narrow layout's app bar: the menu button, the section's title (with the focused company under
// it when there is a choice of companies) and the help, offline status, chats and bell actions.
class NarrowAppBar : public QWidget {
    Q_OBJECT
public:
    NarrowAppBar(ProviderScope& scope, HomeShellHost* shell, const QString& title, QWidget* parent = nullptr);

    // The second line ("All companies" or the focused company), or null when there is none.
    KitText* companyLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showCompanies();

    ProviderScope& _scope;
    HomeShellHost* _shell;
    QWidget* _titleBox;
    KitText* _companyLine;
    QWidget* _expand;
    bool _switchable = false;
};

// The place in the bars of the offline status chip, holding it.
QWidget* offlineStatusChipSlot(ProviderScope& scope, QWidget* parent);

} // namespace quorvel
