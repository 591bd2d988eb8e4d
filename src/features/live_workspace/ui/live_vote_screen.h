#pragma once

#include "core/widgets/app_glyph.h"
#include "domain/resolution_settings.h"
#include "features/live/live_vote.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class BottomMessageHost;
class KitText;
class LiveRepository;
class LiveVoteFeed;
class ProviderScope;

// A large tappable tile of one ballot option: the label centred in its colour on the colour at 12 %
// with a 1.5-pixel border at 55 %; drawn at half opacity and inert while disabled.
class VoteOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;

    VoteOptionButton(const QString& label, const QColor& color, QWidget* parent = nullptr);

    QString label() const { return text(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

// The colours of ballots, outcomes and banners.
namespace live_vote_colors {
inline const QColor approve{0x1F, 0x7D, 0x32};
inline const QColor reject{0xB3, 0x26, 0x1E};
inline const QColor other{0xE0, 0x86, 0x00};
inline const QColor accent{0x00, 0x78, 0xAE};
} // namespace live_vote_colors

// The full page on which a participant casts a ballot in the meeting's live vote, waits for the others
// and reads the result; a host also closes the vote here. It follows the vote record the workspace
// feeds it after every snapshot and closes itself once there is no vote to show.
//
// `finished` carries the vote's id when the user left the result with "Done", else an empty text.
class LiveVoteScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;

    LiveVoteScreen(ProviderScope& scope, QString meetingId, LiveVoteFeed* vote, bool canManage,
                   std::function<QCoro::Task<>(bool join)> onRefresh, QString subject,
                   QWidget* parent = nullptr);
    ~LiveVoteScreen() override;

    VotePageMode mode() const;
    // Whether the page refuses to be left now.
    bool locked() const;
    // The back gesture: refused with a message while locked, else the page closes.
    void handleBack();

    // Labels and colours of ballot values, as the page shows them.
    static QString displayForValue(const QString& value, bool yesNo);
    static QColor colorForValue(const QString& value);
    static QString passRuleLabel(const QString& voteMode);

    QCoro::Task<> cast(QString value);
    QCoro::Task<> closeVote();

Q_SIGNALS:
    void finished(const QString& doneId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _render();
    QWidget* _header(const LiveVote& vote);
    QWidget* _statusBanner(const QColor& color, AppGlyph glyph, const QString& title,
                           const QString& subtitle);
    QWidget* _tallyCard(const LiveVote& vote, bool showBreakdown);
    QWidget* _noteField();
    QWidget* _closeButton();
    QWidget* _options(const LiveVote& vote);
    void _done(const std::optional<QString>& voteId);
    void _leaveStack();
    void _snack(const QString& text);

    ProviderScope& _scope;
    QString _meetingId;
    QPointer<LiveVoteFeed> _feed;
    bool _canManage;
    std::function<QCoro::Task<>(bool join)> _onRefresh;
    QString _subject;
    std::shared_ptr<LiveRepository> _repository;
    ResolutionSettings _settings;

    QString _note;
    bool _busy = false;
    bool _noteOpen = false;
    QString _noteError;
    bool _voted = false;
    QString _myValue;
    bool _finished = false;
    // Finished while another page was pushed over it: it leaves once it is on top again.
    bool _leaveWhenShown = false;

    QToolButton* _back;
    KitText* _title;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    QString _renderKey;
    BottomMessageHost* _messages;
};

} // namespace quorvel
