#pragma once

#include "features/review_rooms/review_room_status.h"
#include "features/review_rooms/review_room_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace quorvel {

class BusyLayer;
class KitModalSheet;
class PageScaffold;
class ProviderScope;

// One review-room task: the room's documents with their statuses, interim saves, the final decision,
// the way into the sign-off page in sign-off rooms, the pack and the documents' files, and the answers to
// the status links on the pack's cover sheet.
class ReviewRoomDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1320;

    ReviewRoomDetailScreen(ProviderScope& scope, ReviewRoomTask task, QWidget* parent = nullptr);

    const ReviewRoomTask& task() const { return _task; }
    const review_room::StatusMap& docStatus() const { return _docStatus; }
    const QSet<int>& signedPages() const { return _signedPages; }
    bool isBusy() const { return _busy; }
    bool isSignOff() const;
    bool isDirty() const;
    bool allDone() const;
    int doneCount() const;
    bool docDone(const ReviewRoomDocument& document) const;
    QString docStatusOf(const ReviewRoomDocument& document) const;

    PageScaffold* page() const { return _page; }
    // The save button, or null while there is nothing to save.
    QPushButton* saveButton() const { return _save; }
    // "Approve all documents" / "Mark all done reviewing", or "Open documents to sign off" in sign-off rooms.
    QPushButton* mainButton() const { return _main; }
    // The decision button of a status value ("Rejected", "ReturnedWithComments"), or null.
    QPushButton* decisionButton(const QString& value) const;
    QPushButton* annotateButton() const { return _annotate; }
    QPushButton* viewPackButton() const { return _viewPackButton; }

    // Ticks or unticks a document (outside sign-off rooms).
    void toggleDoc(const ReviewRoomDocument& document);
    // A plain back: asks first while there are unsaved edits.
    void requestBack();
    // The document actions of a document; the sheet, or null.
    KitModalSheet* openDocActions(const ReviewRoomDocument& document);
    // The pack reader over the room.
    void openAnnotator();
    void openSignOff();

    // A link clicked on the pack's cover sheet inside the reader: true when a status was saved (the
    // reader then loads the pack again).
    QCoro::Task<bool> handleCoverStatusLink(QString link, QWidget* context);

protected:
    // Esc and Alt+Left go back as the back button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _render();
    QWidget* _content();
    QWidget* _pills();
    QWidget* _documentRow(const ReviewRoomDocument& document);
    QWidget* _decisionControls();
    QPushButton* _decisionButton(const review_room::StatusOption& option);
    void _setBusy(bool busy);
    void _viewPack(int initialPage, const QString& title);
    void _viewFile(const ReviewRoomDocument& document, bool reviewed);
    // One entry per document in order; `markAllComplete` puts the purpose's completed status on each.
    review_room::StatusMap _statusesToSend(bool markAllComplete = false) const;
    bool _markReviewed(const review_room::StatusMap& statuses) const;
    QCoro::Task<> _loadSignatures();
    QCoro::Task<> _submit(QString status, QString label, bool markAllComplete);
    QCoro::Task<> _saveStatus();
    // Sends the statuses with `overall` and the note made of them; after a success the room list is read
    // again. Touches nothing of the page once the answer is in. The failure's text, or empty.
    QCoro::Task<QString> _send(QString overall, review_room::StatusMap statuses);
    QCoro::Task<> _confirmDiscard();
    QCoro::Task<std::optional<QString>> _pickCoverStatus(QWidget* context, QString title,
                                                         QList<review_room::StatusOption> options,
                                                         QString current);
    QCoro::Task<bool> _applyDocStatuses();
    QCoro::Task<bool> _applyOverallStatus(QString reviewerId, QString status);

    ProviderScope& _scope;
    ReviewRoomTask _task;
    review_room::StatusMap _docStatus;
    review_room::StatusMap _savedStatus;
    QSet<int> _signedPages;
    bool _busy = false;
    bool _asking = false;
    PageScaffold* _page;
    QWidget* _holder;
    BusyLayer* _busyLayer;
    QPointer<QPushButton> _save;
    QPointer<QPushButton> _main;
    QPointer<QPushButton> _annotate;
    QPointer<QPushButton> _viewPackButton;
    QList<QPointer<QPushButton>> _decisions;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~ReviewRoomDetailScreen() override;
};

} // namespace quorvel
