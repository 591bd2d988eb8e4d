#pragma once

#include "core/pack/pack_annotation.h"
#include "domain/meeting_action_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QToolButton;
class QWidget;

namespace quorvel {

class PackAnnotationStore;
class ProviderScope;

// What the lists need of the reader.
class PackListsHost {
public:
    // The page shown now, counted from 1.
    virtual int shownPage() const = 0;
    // A pack was opened (its notes can be listed).
    virtual bool packOpened() const = 0;
    // A page picked from a list; ignored outside the pack once its length is known.
    virtual void goToListedPage(int page) = 0;
    // The action item behind a pin on the page.
    virtual QCoro::Task<> openActionPin(PackAnnotation pin) = 0;

protected:
    ~PackListsHost() = default;
};

// The pack reader's lists and housekeeping: the user's notes behind the app bar's button, the
// annotations list with the meeting's action items, deleting all private annotations and marking the
// pack as read.
class PackLists : public QObject {
    Q_OBJECT
public:
    // The notes button is made a child of `actions`; sheets and dialogs open over `context`.
    PackLists(ProviderScope& scope, PackAnnotationStore& store, PackListsHost& host, QWidget* actions,
              QWidget* context);
    ~PackLists() override;

    // Ends the work under way: what completes later changes nothing.
    void stop();

    // "My notes" in the app bar; enabled once a pack is open.
    QToolButton* notesButton() const { return _notesButton; }
    void openMyNotes();
    void openAnnotationsList();
    QCoro::Task<> deleteMyPrivateAnnotations();
    QCoro::Task<> markAsRead();

    // A short bottom message in place of any showing.
    static void toast(const QString& text);
    // A short bottom message of the trimmed text; nothing for blanks.
    static void snack(const QString& text);

Q_SIGNALS:
    // The annotations changed: the reader shows itself again.
    void changed();

private:
    QCoro::Task<> _editMeetingAction(MeetingActionItem item);

    ProviderScope& _scope;
    PackAnnotationStore& _store;
    PackListsHost& _host;
    QPointer<QWidget> _context;
    QToolButton* _notesButton;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
