// The pack reader's lists and housekeeping: the user's notes, the annotations list with the meeting's
// action items, deleting all private annotations and marking the pack as read.
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_modal_sheet.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_repository.h"
#include "features/actions/actions_routes.h"
#include "features/auth/auth_providers.h"
#include "features/reviewpack/pack_version_store.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "features/reviewpack/ui/annotations_list_sheet.h"
#include "features/reviewpack/ui/my_notes_panel.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "router/screen_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Takes its arguments by value, so the coroutine owns what it needs across each wait. The flag
// turns true only after the last id: if the second of three deletions throws, the first stays
// deleted, the third is never tried and done remains false.
QCoro::Task<> deleteAll(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QStringList ids,
                        std::shared_ptr<bool> done)
{
    // Strictly one after another: a failure stops the rest.
    for (const QString& id : ids)
        co_await repo->deleteAnnotation(meetingId, id);
    *done = true;
}

// Turns a thrown error into user-facing text instead of passing it on. An empty optional
// afterwards means either success or that this never ran, so the caller needs a separate flag to
// tell the two apart.
QCoro::Task<> updateAction(std::shared_ptr<ActionsRepository> actions, QString meetingId, QString itemId,
                           MeetingActionFields fields, std::shared_ptr<std::optional<QString>> failure)
{
    std::exception_ptr error;
    try {
        co_await actions->updateMeetingAction(meetingId, itemId, fields);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        *failure = userErrorMessage(error);
}

} // namespace

void ReviewPackScreen::_openMyNotes()
{
    // The notes are opened for the loaded document, whose id comes from the bundle, so nothing
    // opens before that exists.
    if (!_bundle)
        return;
    MyNotesParams params;
    params.repository = _repository;
    params.meetingId = _params.meetingId;
    params.documentArchiveId = _bundle->documentId;
    params.page = _page;
    params.onGoToPage = [self = QPointer<ReviewPackScreen>(this)](int page) {
        if (self)
            self->_goToPage(page);
    };
    auto* panel = new MyNotesPanel(params);
    KitModalSheet::open(this, panel, KitSheetHeight::draggable(0.70, 0.40, 0.95));
}

void ReviewPackScreen::_openAnnotationsList()
{
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    AnnotationsListParams params;
    params.annotations = _annotations;
    params.myName = _myName();
    // Empty when the session has no value yet or nobody is signed in.
    params.myEmail = state && state->user ? state->user->email.toLower() : QString();
    // Captures the repository and the meeting id rather than the screen, so loading does not
    // depend on the screen still existing.
    params.loadActions = [actions = _scope.read(actionsRepositoryProvider), meetingId = _params.meetingId] {
        return actions->listMeetingActions(meetingId);
    };
    const QPointer<ReviewPackScreen> self = this;
    params.onGoToPage = [self](int page) {
        if (self)
            self->_goToPage(page);
    };
    // The pointer check covers only the start of the spawned task; past its first wait, the task
    // has to check for itself that the screen still exists.
    params.onDelete = [self](PackAnnotation annotation) {
        if (self)
            spawn(self->_deleteAnnotation(annotation));
    };
    params.onOpenAction = [self](MeetingActionItem item) {
        if (self)
            spawn(self->_editMeetingAction(item));
    };
    auto* sheet = new AnnotationsListSheet(params);
    KitModalSheet::open(this, sheet, KitSheetHeight::draggable(0.62, 0.40, 0.94));
}

// Edits an action item by one of two paths. If an action annotation in the pack belongs to the
// item, the work goes to _openActionItem with that annotation; otherwise a dialog is filled from
// the item and the result is sent straight to the actions repository.
QCoro::Task<> ReviewPackScreen::_editMeetingAction(MeetingActionItem item)
{
    // A local share of the flag stays readable after a wait even if the screen is gone, when
    // reading the member itself would not be valid.
    const std::shared_ptr<bool> alive = _alive;
    for (const PackAnnotation& a : _annotations) {
        if (a.annotationType != u"action"_s)
            continue;
        // The link may be recorded on either side: the annotation names the item, or the item
        // names its source annotation. The emptiness tests keep two blank ids from counting as a
        // match.
        const bool byItem = !a.data.actionItemId.isEmpty() && a.data.actionItemId == item.id;
        const bool bySource = !item.sourceAnnotationId.isEmpty() && a.id == item.sourceAnnotationId;
        if (byItem || bySource) {
            // Copied because the loop variable refers into _annotations, which may change while
            // the task is suspended.
            const PackAnnotation marker = a;
            if (item.sourcePageNo && *item.sourcePageNo > 0)
                _goToPage(*item.sourcePageNo);
            co_await _openActionItem(marker);
            co_return;
        }
    }
    ActionItemDraft initial;
    initial.text = item.text;
    initial.assignedToName = item.assignedToName;
    initial.assignedToEmail = item.assignedToEmail;
    initial.dueDate = item.dueDate;
    initial.reminderDaysBefore = item.reminderDaysBefore;
    initial.status = item.status;
    initial.progressNotes = item.progressNotes;
    initial.sharedWithAll = false;
    ActionItemDialogOptions options;
    options.initial = initial;
    options.isEdit = true;
    const std::optional<ActionItemDraft> draft = co_await screenRegistry().ask(this, _scope, options);
    // The flag is tested first, since the code below reads members of the screen.
    if (!*alive || !draft || item.id.isEmpty())
        co_return;
    MeetingActionFields fields;
    fields.text = draft->text;
    fields.assignedToName = draft->assignedToName;
    fields.assignedToEmail = draft->assignedToEmail;
    fields.dueDate = draft->dueDate;
    fields.reminderDaysBefore = draft->reminderDaysBefore;
    fields.status = draft->status;
    fields.progressNotes = draft->progressNotes;
    const auto failure = std::make_shared<std::optional<QString>>();
    // Shows whether _guard invoked the change at all. Without it, a change that was never started
    // would leave failure empty and be announced as updated.
    const auto ran = std::make_shared<bool>(false);
    // A plain lambda that passes its captures by value to a coroutine function; were the lambda
    // itself the coroutine, its captures would have to outlive every wait.
    const std::function<QCoro::Task<>()> change = [actions = _scope.read(actionsRepositoryProvider),
                                                   meetingId = _params.meetingId, id = item.id, fields,
                                                   failure, ran] {
        *ran = true;
        return updateAction(actions, meetingId, id, fields, failure);
    };
    co_await _guard(change);
    if (!*alive || !*ran)
        co_return;
    _snack(*failure ? **failure : L10n::t(u"Action updated"_s));
}

QCoro::Task<> ReviewPackScreen::_deleteMyPrivateAnnotations()
{
    const std::shared_ptr<bool> alive = _alive;
    QStringList ids;
    // The ids are fixed before the question is asked, so the number confirmed is the number
    // attempted, and annotations added meanwhile are left alone.
    for (const PackAnnotation& a : _annotations)
        if (a.visibility == u"private"_s)
            ids.append(a.id);
    if (ids.isEmpty()) {
        _toast(L10n::t(u"No private annotations to delete."_s));
        co_return;
    }
    // Deleted once answered, not on close: the answer must reach this task first.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(
        L10n::t(u"Delete my private annotations"_s),
        L10n::f(u"Delete {0} private annotation(s)? This cannot be undone."_s, {ids.size()}),
        L10n::t(u"Delete"_s), window());
    dialog->setObjectName(u"deletePrivateDialog"_s);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    // The dialog may have been destroyed during the wait, which leaves this pointer null.
    if (dialog)
        dialog->deleteLater();
    if (answer != QDialog::Accepted || !*alive)
        co_return;
    const auto done = std::make_shared<bool>(false);
    const std::function<QCoro::Task<>()> change = [repo = _repository, meetingId = _params.meetingId, ids,
                                                   done] { return deleteAll(repo, meetingId, ids, done); };
    co_await _guard(change);
    if (!*alive)
        co_return;
    // Not conditional on done: deletions made before a failure still stand, so the list has to be
    // fetched again. Only the closing message requires the full run.
    co_await _reloadAnnotations();
    if (!*alive)
        co_return;
    _show();
    if (*done)
        _toast(L10n::f(u"Deleted {0} private annotation(s)."_s, {ids.size()}));
}

QCoro::Task<> ReviewPackScreen::_markAsRead()
{
    // The store and meeting id are held locally too, so the version is recorded even if the screen
    // closes during the request; only the toast needs the screen.
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<PackVersionStore> store = _scope.read(packVersionStoreProvider);
    const QString meetingId = _params.meetingId;
    const qint64 cached = store->cached(meetingId);
    qint64 server = cached;
    try {
        server = co_await screenRegistry().ask(this, _scope, MeetingPackVersionRoute{meetingId});
    } catch (...) {
        // A server that cannot tell counts as the version this device has.
        server = cached;
    }
    // Never records less than the cached version or 1: cached 4 and server 6 give 6, cached 4 with
    // a failed request gives 4, and cached 0 with a failed request gives 1.
    store->setAcknowledged(meetingId, std::max<qint64>({cached, server, 1}));
    if (*alive)
        _toast(L10n::t(u"Marked as read."_s));
}

} // namespace quorvel
