/*
 * Opens the reader's sheets for notes and annotations and runs the changes that start from them:
 * editing an action item, deleting private annotations and marking the pack as read. The member
 * coroutines copy the shared `_alive` flag before their first wait and test it afterwards, because
 * stop() or the destructor may have run in between. Updates and deletions go to the store's
 * guard() as a callable, and their outcome comes back through shared flags that the callable
 * fills.
 */
#include "features/reviewpack/ui/pack_lists.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/async_value.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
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
#include "features/reviewpack/ui/pack_annotation_store.h"
#include "router/screen_registry.h"

#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The parameters are taken by value, so the coroutine owns its copies even when the reader closes
// meanwhile. `done` turns true only after the last id: with five ids and a failure at the third,
// two are deleted and `done` stays false.
QCoro::Task<> deleteAll(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QStringList ids,
                        std::shared_ptr<bool> done)
{
    // Strictly one after another: a failure stops the rest.
    for (const QString& id : ids)
        co_await repo->deleteAnnotation(meetingId, id);
    *done = true;
}

// Turns a thrown error into a sentence in `failure`, so the task itself ends normally. An empty
// `failure` after the run means the update went through.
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

// Being a child of `context`, this object is destroyed with the reader widget. Scope, store and
// host are kept as references and must outlive it.
PackLists::PackLists(ProviderScope& scope, PackAnnotationStore& store, PackListsHost& host, QWidget* actions,
                     QWidget* context)
    : QObject(context)
    , _scope(scope)
    , _store(store)
    , _host(host)
    , _context(context)
{
    _notesButton = new KitIconButton(actions);
    _notesButton->setObjectName(u"packNotesButton"_s);
    _notesButton->setIcon(
        AppIcon::icon(AppIcon::eventNote, [] { return KitPalette::theme().topBarForeground; }));
    _notesButton->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    _notesButton->setToolTip(L10n::t(u"My notes"_s));
    // Enabled from outside through notesButton(); openMyNotes() still asks the host itself whether
    // a pack is open.
    _notesButton->setEnabled(false);
    connect(_notesButton, &QToolButton::clicked, this, &PackLists::openMyNotes);
}

PackLists::~PackLists()
{
    // Coroutines still waiting hold their own copy of the flag pointer, so they can read false
    // after this object is gone.
    stop();
}

// Cancels no request already sent; it only makes the waiting coroutines return before they touch
// members again.
void PackLists::stop()
{
    *_alive = false;
}

void PackLists::toast(const QString& text)
{
    // The bottom-message host shows one message at a time: a new one replaces the one showing.
    rootScaffoldMessengerKey.showMessage(text);
}

void PackLists::snack(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        rootScaffoldMessengerKey.showMessage(trimmed);
}

void PackLists::openMyNotes()
{
    if (!_host.packOpened())
        return;
    // The panel is set up for the meeting, document and page of this moment.
    const PackAnnotationTarget target = _store.target();
    MyNotesParams params;
    params.repository = _store.repository();
    params.meetingId = target.meetingId;
    params.documentArchiveId = target.documentId;
    params.page = _host.shownPage();
    // The panel may call back after the lists are gone; the QPointer is null by then and the tap
    // does nothing.
    params.onGoToPage = [self = QPointer<PackLists>(this)](int page) {
        if (self)
            self->_host.goToListedPage(page);
    };
    auto* panel = new MyNotesPanel(params);
    KitModalSheet::open(_context, panel, KitSheetHeight::draggable(0.70, 0.40, 0.95));
}

void PackLists::openAnnotationsList()
{
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    AnnotationsListParams params;
    params.annotations = _store.annotations();
    params.myName = _store.myName();
    // Empty when the session has no value yet or no user is signed in.
    params.myEmail = state && state->user ? state->user->email.toLower() : QString();
    // Captures the repository and the meeting id instead of `this`, so the sheet can load the
    // items whatever becomes of this object.
    params.loadActions = [actions = _scope.read(actionsRepositoryProvider),
                          meetingId = _store.target().meetingId] {
        return actions->listMeetingActions(meetingId);
    };
    const QPointer<PackLists> self = this;
    params.onGoToPage = [self](int page) {
        if (self)
            self->_host.goToListedPage(page);
    };
    // The sheet expects a plain callback, so the coroutine is spawned and nobody waits for it
    // here.
    params.onDelete = [self](PackAnnotation annotation) {
        if (self)
            spawn(self->_store.deleteAnnotation(annotation));
    };
    params.onOpenAction = [self](MeetingActionItem item) {
        if (self)
            spawn(self->_editMeetingAction(item));
    };
    auto* sheet = new AnnotationsListSheet(params);
    KitModalSheet::open(_context, sheet, KitSheetHeight::draggable(0.62, 0.40, 0.94));
}

// Looks first for a pin that belongs to the item and leaves the editing to the host when there is
// one. Only an item without a pin gets the dialog below.
QCoro::Task<> PackLists::_editMeetingAction(MeetingActionItem item)
{
    const std::shared_ptr<bool> alive = _alive;
    for (const PackAnnotation& a : _store.annotations()) {
        if (a.annotationType != u"action"_s)
            continue;
        // Both links demand a filled id. Otherwise a pin without an item id and an item without an
        // id would match as two empty strings.
        const bool byItem = !a.data.actionItemId.isEmpty() && a.data.actionItemId == item.id;
        const bool bySource = !item.sourceAnnotationId.isEmpty() && a.id == item.sourceAnnotationId;
        if (byItem || bySource) {
            // A copy, because the store's list may change while the host works on the pin. The
            // co_return after the wait keeps the loop from going on over that list.
            const PackAnnotation marker = a;
            // Pages count from 1, so a missing number or 0 leaves the reader on its page.
            if (item.sourcePageNo && *item.sourcePageNo > 0)
                _host.goToListedPage(*item.sourcePageNo);
            co_await _host.openActionPin(marker);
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
    const std::optional<ActionItemDraft> draft = co_await screenRegistry().ask(_context, _scope, options);
    // No draft means the dialog gave nothing to save. The flag has to be tested before `_scope`
    // and `_store` are used again.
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
    // Two outcomes are kept apart: `ran` tells whether guard() called the change at all, `failure`
    // whether the update then failed.
    const auto failure = std::make_shared<std::optional<QString>>();
    const auto ran = std::make_shared<bool>(false);
    const std::function<QCoro::Task<>()> change = [actions = _scope.read(actionsRepositoryProvider),
                                                   meetingId = _store.target().meetingId, id = item.id,
                                                   fields, failure, ran] {
        *ran = true;
        return updateAction(actions, meetingId, id, fields, failure);
    };
    co_await _store.guard(change);
    // When guard() did not run the change there is nothing to report, so "Action updated" must not
    // appear.
    if (!*alive || !*ran)
        co_return;
    snack(*failure ? **failure : L10n::t(u"Action updated"_s));
}

QCoro::Task<> PackLists::deleteMyPrivateAnnotations()
{
    const std::shared_ptr<bool> alive = _alive;
    // Collected before the question is asked, so the number shown in the dialog and the ids
    // deleted agree even if the annotations change while it is open.
    QStringList ids;
    for (const PackAnnotation& a : _store.annotations())
        if (a.visibility == u"private"_s)
            ids.append(a.id);
    if (ids.isEmpty()) {
        toast(L10n::t(u"No private annotations to delete."_s));
        co_return;
    }
    // Deleted once answered, not on close: the answer must reach this task first.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(
        L10n::t(u"Delete my private annotations"_s),
        L10n::f(u"Delete {0} private annotation(s)? This cannot be undone."_s, {ids.size()}),
        L10n::t(u"Delete"_s), _context ? _context->window() : nullptr);
    dialog->setObjectName(u"deletePrivateDialog"_s);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    // The dialog can be destroyed with its parent window during the wait; the QPointer is null
    // then.
    if (dialog)
        dialog->deleteLater();
    if (answer != QDialog::Accepted || !*alive)
        co_return;
    const auto done = std::make_shared<bool>(false);
    const std::function<QCoro::Task<>()> change = [repo = _store.repository(),
                                                   meetingId = _store.target().meetingId, ids,
                                                   done] { return deleteAll(repo, meetingId, ids, done); };
    co_await _store.guard(change);
    if (!*alive)
        co_return;
    // Reloads after a failure too, since part of the deletions may have gone through. With three
    // ids and a failure at the second, one is gone: the list is refreshed, but no "Deleted 3"
    // message follows.
    co_await _store.reload();
    if (!*alive)
        co_return;
    Q_EMIT changed();
    if (*done)
        toast(L10n::f(u"Deleted {0} private annotation(s)."_s, {ids.size()}));
}

QCoro::Task<> PackLists::markAsRead()
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<PackVersionStore> store = _scope.read(packVersionStoreProvider);
    const QString meetingId = _store.target().meetingId;
    const qint64 cached = store->cached(meetingId);
    qint64 server = cached;
    try {
        const MeetingPackVersionRoute route{meetingId};
        server = co_await screenRegistry().ask(_context, _scope, route);
    } catch (...) {
        // A server that cannot tell counts as the version this device has.
        server = cached;
    }
    // Takes the highest version known, and at least 1: cached 4 and server 6 store 6, while cached
    // 0 with a failed request stores 1. This comes before the flag test because it uses locals
    // only, so the mark is kept even if the reader closed during the request.
    store->setAcknowledged(meetingId, std::max<qint64>({cached, server, 1}));
    if (*alive)
        toast(L10n::t(u"Marked as read."_s));
}

} // namespace quorvel
