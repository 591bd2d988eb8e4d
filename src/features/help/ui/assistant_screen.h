#pragma once

#include "core/state/async_value.h"
#include "features/help/ai_repository.h"

#include <QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QWidget>

#include <memory>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class KitScrollArea;
class KitText;
class ProviderScope;

// The question field: one to four lines; Enter asks, Shift+Enter starts a new line.
class AssistantQuestionField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 4;

    explicit AssistantQuestionField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _fitLines();
};

// The help assistant: a typed conversation with the organisation server's assistant. The conversation
// lasts as long as the screen.
class AssistantScreen : public QWidget {
    Q_OBJECT
public:
    // A bubble is at most this share of the window's width.
    static constexpr double kBubbleShare = 0.78;
    static constexpr int kScrollMs = 250;

    explicit AssistantScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~AssistantScreen() override;

    const QList<help_assistant::ChatMessage>& messages() const { return _messages; }
    bool busy() const { return _busy; }

private:
    void _showStatus(const AsyncValue<AiStatus>& status);
    void _send();
    static QCoro::Task<> _ask(AssistantScreen* screen, QString question,
                              QList<help_assistant::ChatMessage> history);
    void _append(help_assistant::ChatMessage message);
    void _setBusy(bool busy);
    void _scrollToEnd();

    ProviderScope& _scope;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QList<help_assistant::ChatMessage> _messages;
    bool _busy = false;
    QWidget* _notice;
    KitText* _noticeText;
    QStackedWidget* _centre;
    KitScrollArea* _list;
    QVBoxLayout* _bubbles;
    QWidget* _thinking;
    AssistantQuestionField* _field;
    QPushButton* _sendButton;
};

} // namespace quorvel
