#pragma once

#include "features/meetings/review_comment.h"
#include "features/meetings/review_history_entry.h"
#include "features/meetings/review_task.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AppIconView;
class KitText;
class PageScaffold;
class ProviderScope;

// One agenda-review task: its header, the way into the pack (annotating it as review feedback, or its
// original), the decision buttons while the user owes a decision, the review timeline and the comment
// thread with its composer. The task itself is never asked for again: after a decision the header and
// the buttons stay as they were until the inbox reloads.
class AgendaReviewTaskScreen : public QWidget {
    Q_OBJECT
public:
    AgendaReviewTaskScreen(ProviderScope& scope, ReviewTask task, QWidget* parent = nullptr);

    const ReviewTask& task() const { return _task; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    const QList<ReviewHistoryEntry>& history() const { return _history; }
    const QList<ReviewComment>& comments() const { return _comments; }
    QString commentText() const;
    bool isShared() const { return _shared; }

    // Loads the timeline and the comments again (pull-down; on the desktop the refresh button or F5).
    QCoro::Task<> reload();
    // "Approved", "ChangesRequested" (asks for a note) or "Rejected" (asks for a note).
    QCoro::Task<> decide(QString decision);
    // "Post": the composer's text as a top-level comment.
    QCoro::Task<> postComment();
    // "Reply" on a top-level comment: the reply dialog edits the composer's text.
    QCoro::Task<> replyTo(ReviewComment parent);
    void openReviewPack();
    void openOriginal();

    QPlainTextEdit* composer() const { return _composer; }
    QPushButton* postButton() const { return _post; }
    QAbstractButton* sharedSwitch() const { return _sharedSwitch; }
    // The three decision buttons, or none while the user owes no decision.
    QList<QPushButton*> decisionButtons() const { return _decisionButtons; }
    // The comment tiles as shown, top to bottom (property "commentId", "isReply").
    QList<QWidget*> commentTiles() const;

private:
    QCoro::Task<> _send(std::optional<QString> parentId);
    void _render();
    void _setBusy(bool busy);
    QWidget* _header(QWidget* parent);
    QWidget* _packButtons(QWidget* parent);
    QWidget* _decisionRow(QWidget* parent);
    QWidget* _timeline(QWidget* parent);
    QWidget* _commentsSection(QWidget* parent);
    QWidget* _commentTile(const ReviewComment& comment, bool isReply, QWidget* parent);
    QWidget* _composerBlock(QWidget* parent);
    void _showSharing();
    void _fitComposer();

    ProviderScope& _scope;
    const ReviewTask _task;
    bool _loading = true;
    bool _busy = false;
    bool _shared = true;
    QList<ReviewHistoryEntry> _history;
    QList<ReviewComment> _comments;
    // The note of the decision dialog; emptied when a dialog opens and when it is cancelled.
    QString _note;

    PageScaffold* _page;
    QVBoxLayout* _bodyLayout;
    QWidget* _body = nullptr;
    // The composer outlives the list it sits in, so its text survives every reload.
    QWidget* _composerHolder;
    QPlainTextEdit* _composer;
    QPushButton* _post;
    QAbstractButton* _sharedSwitch;
    AppIconView* _sharingIcon;
    KitText* _sharingText;
    QList<QPushButton*> _decisionButtons;
};

} // namespace quorvel
