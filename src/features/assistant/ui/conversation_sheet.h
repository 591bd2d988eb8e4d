#pragma once

#include "features/assistant/conversation_sheet_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <any>
#include <memory>
#include <optional>

class QAbstractButton;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class ConversationOrb;
class KitScrollArea;
class KitText;
class ProviderScope;

// The spoken conversation's sheet: header (badge, the brain's title, its own language switch, close), the
// welcome view or the transcript, and a footer with the state line, the microphone orb and the controls.
// It shows a ConversationSheetState and forwards taps to it; it is laid out right to left while the
// conversation is in Arabic, whatever the application's language.
class ConversationSheet : public QWidget {
    Q_OBJECT
public:
    // The panel's share of the window: 66%, at least 440 pixels and at most 92% (which wins).
    static constexpr double kHeightShare = 0.66;
    static constexpr int kMinHeight = 440;
    static constexpr double kMaxShare = 0.92;
    // A bubble is at most this share of the window's width.
    static constexpr double kBubbleShare = 0.66;

    ConversationSheet(std::shared_ptr<ConvoBrain> brain, ConversationSheetState::Platform platform,
                      QWidget* parent = nullptr);

    static int sheetHeight(int windowHeight);

    ConversationSheetState& state() const { return *_state; }
    ConversationOrb* orb() const { return _orb; }

Q_SIGNALS:
    // The conversation ended; `result` is what the reply that closed it carried, empty otherwise.
    void finished(std::any result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _showHints(const QStringList& hints);
    void _addBubble(const ConversationSheetState::Turn& turn);
    void _scrollToEnd();
    QString _stateText();
    bool _ar();

    ConversationSheetState* _state;
    bool _started = false;
    // A new turn brings the transcript's end into view, also when its height settles after the glide
    // began; scrolling by hand stops that until the next turn.
    bool _followEnd = true;
    QPointer<QPropertyAnimation> _glide;
    KitText* _title;
    QWidget* _languageSwitch;
    QPushButton* _english;
    QPushButton* _arabic;
    QAbstractButton* _close;
    QStackedWidget* _centre;
    KitText* _greeting;
    KitText* _welcomeLine;
    QWidget* _chips;
    // The language the hint chips were made in.
    std::optional<bool> _chipsArabic;
    KitScrollArea* _transcript;
    QVBoxLayout* _bubbles;
    int _shownTurns = 0;
    QWidget* _stateDot;
    KitText* _stateLine;
    ConversationOrb* _orb;
    KitText* _listenHint;
    QPushButton* _tryAgain;
    QPushButton* _closeButton;
};

// Opens the conversation sheet over the window of `context` and completes when it closes: with the
// result of the reply that closed it, or empty (a stop phrase, two missed turns, Close, a dismissal).
// The microphone, the speaker and the HTTP client come from `scope` and the platform registry.
QCoro::Task<std::any> runConversation(QWidget* context, ProviderScope& scope,
                                      std::shared_ptr<ConvoBrain> brain);
// The same with the platform given.
QCoro::Task<std::any> runConversation(QWidget* context, std::shared_ptr<ConvoBrain> brain,
                                      ConversationSheetState::Platform platform);

} // namespace quorvel
