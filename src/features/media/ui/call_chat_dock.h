#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class KitScrollArea;
class LiveMediaController;
struct CallChatMessage;

// The in-call chat: a title with a close button, the lines of the call's chat as bubbles (this user's
// at the trailing side on the accent colour), and a field that sends a line on Enter. While it is shown
// every line counts as read.
class CallChatPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    static constexpr int kBubbleMaxWidth = 260;

    explicit CallChatPanel(LiveMediaController* controller, QWidget* parent = nullptr);

    // Sends the field's text, trimmed; nothing for an empty one.
    void send();
    QLineEdit* field() const { return _field; }

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _follow();
    void _rebuild();
    void _scrollToEndSoon();

    QPointer<LiveMediaController> _controller;
    KitScrollArea* _scroll;
    QWidget* _lines = nullptr;
    QLineEdit* _field;
    qsizetype _shownCount = 0;
    QList<std::tuple<QString, QString, bool, bool>> _drawn;
    QMetaObject::Connection _listening;
};

// Puts the chat panel beside the call (340 wide at the end, from 720 wide) or over it (narrower).
// Closed, or without a controller, it shows the call alone.
class CallChatDock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 720;
    static constexpr int kPanelWidth = 340;

    CallChatDock(LiveMediaController* controller, QWidget* child, QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return _open; }
    QWidget* child() const { return _child; }
    CallChatPanel* panel() const { return _panel; }
    // Whether the panel lies beside the call (rather than over it) at the present width.
    bool sideBySide() const { return width() >= kSideBySideFrom; }

Q_SIGNALS:
    // The panel's close button: the owner decides whether the chat closes.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _place();

    QPointer<LiveMediaController> _controller;
    QWidget* _child;
    CallChatPanel* _panel = nullptr;
    bool _open = false;
};

// The chat button's icon with the unread count on a small red badge at its top corner: none at 0,
// "9+" from 10.
class CallChatBadge : public QWidget {
    Q_OBJECT
public:
    explicit CallChatBadge(QWidget* child, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return _count; }
    // What the badge reads; empty when it is not shown.
    QString badgeText() const;

    static QString badgeTextFor(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QWidget* _badge;
    int _count = 0;
};

} // namespace quorvel
