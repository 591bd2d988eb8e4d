/*
 * Shows the user's signature tasks as cards and keeps them in step with the repository. _load()
 * fetches the tasks and then the count of re-open requests, storing both in members;
 * _rebuildTabs(), _rebuildInbox() and _render() draw from those members, so a tab or search change
 * redraws without asking the repository again. Opening a task or the inbox goes through
 * _pushAndReload(), which loads again once the pushed page is destroyed, and a sent re-open
 * request ends in a load too. The coroutines can outlive the widget, so they check a QPointer
 * after a wait before touching members.
 */
#include "features/signatures/ui/signature_tasks_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/reload_key.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/signatures/signature_task_rules.h"
#include "features/signatures/ui/minutes_sign_screen.h"
#include "features/signatures/ui/signature_history_sheet.h"
#include "features/signatures/ui/signature_list_body.h"
#include "features/signatures/ui/signature_reopen_inbox_screen.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A failed load takes precedence over the tab, so the user is not told there is nothing to sign
// when the tasks are simply unknown. A tab that is neither pending nor signed gets the general
// text.
QString emptyTextFor(const QString& tab, bool failed)
{
    if (failed)
        return L10n::t(u"Couldn’t load your signature tasks. Pull down to retry."_s);
    if (tab == QLatin1StringView(sigtasks::kPendingTab))
        return L10n::t(u"You have no signatures to sign."_s);
    if (tab == QLatin1StringView(sigtasks::kSignedTab))
        return L10n::t(u"You haven’t signed anything yet."_s);
    return L10n::t(u"No signature tasks are assigned to you."_s);
}

void showBottomMessage(const QString& text)
{
    rootScaffoldMessengerKey.showMessage(text);
}

} // namespace

// Builds the fixed frame first and starts the load last, because _load() redraws at once and needs
// _body, _tabRow and _actions to exist. _loading starts as true, so the first _render() shows the
// spinner rather than an empty-list text.
SignatureTasksScreen::SignatureTasksScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    ReloadKey::install(this, [this] { spawn(_load()); });
    setObjectName(u"signatureTasksScreen"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabRow = new QWidget;
    auto* tabLayout = new QVBoxLayout(_tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tabRow);

    auto* searchRow = new QWidget;
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, Space::lg, 0);
    searchLine->setSpacing(0);
    _search = new AppSearchField(L10n::t(u"Search meetings or documents"_s),
                                 [this](const QString& text) { setSearchText(text); });
    searchLine->addWidget(_search, 1);
    // The pull-down refresh of a touch list, as a button on the desktop.
    QPushButton* refresh = ListScreenFrame::newRefreshButton(searchRow);
    connect(refresh, &QAbstractButton::clicked, this, [this] { spawn(reload()); });
    _refresh = refresh;
    searchLine->addWidget(refresh, 0, Qt::AlignBottom);
    column->addWidget(searchRow);

    _body = new SignatureListBody;
    _body->setObjectName(u"signatureTasksBody"_s);
    column->addWidget(_body, 1);

    _actions = new QWidget;
    auto* actionRow = new QHBoxLayout(_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    _page = new PageScaffold(L10n::t(u"Signature Tasks"_s), content, {_actions});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    _rebuildTabs();
    _render();
    spawn(_load());
}

// Stores the tab before redrawing, since visible() filters by _tab. The tab bar is told as well,
// so that a call from code moves the highlight just as a click does.
void SignatureTasksScreen::selectTab(const QString& tab)
{
    _tab = tab;
    if (_tabs)
        _tabs->setSelected(tab);
    _render();
}

// While a load runs, _render() stops at the spinner, so the text is only stored here and takes
// effect when the load's own redraw comes.
void SignatureTasksScreen::setSearchText(const QString& text)
{
    _searchText = text;
    _render();
}

QList<MySignatureTask> SignatureTasksScreen::visible() const
{
    return sigtasks::visibleTasks(_tasks, _tab, _searchText);
}

QString SignatureTasksScreen::emptyText() const
{
    return _body->emptyText();
}

// Finds the card by the object name that _card() gives it: for a task id of 42 that is
// signatureTask_42. Only the view the body shows now is searched, so a task hidden by the tab or
// the search gives null. Changing the name in one place breaks the lookup in the other.
QWidget* SignatureTasksScreen::card(const QString& taskId) const
{
    QWidget* list = _body->current();
    return list ? list->findChild<QWidget*>(u"signatureTask_"_s + taskId) : nullptr;
}

// Searches inside the task's card, because the menu buttons of all cards share one object name.
QAbstractButton* SignatureTasksScreen::menuButton(const QString& taskId) const
{
    QWidget* found = card(taskId);
    return found ? found->findChild<QAbstractButton*>(u"signatureTaskMenu"_s) : nullptr;
}

QCoro::Task<> SignatureTasksScreen::reload()
{
    co_await _load();
}

// Loads are not guarded against each other: the last answer to arrive wins, as a second pull-down
// simply asks again.
QCoro::Task<> SignatureTasksScreen::_load()
{
    // The screen may be destroyed while an answer is awaited. This pointer lives in the
    // coroutine's frame and turns null then, so it can still be tested when the members are gone.
    const QPointer<SignatureTasksScreen> self(this);
    // Counts up here and down only after the second answer, so isSettled() stays false while the
    // request count is still being fetched, even though _loading is already false. With two
    // overlapping loads the count goes 1, 2, 1, 0.
    ++_loadsRunning;
    _loading = true;
    _render();
    // Holding the shared pointer in the frame keeps the repository alive across both waits.
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    QList<MySignatureTask> tasks;
    bool failed = false;
    try {
        tasks = co_await repository->listMyTasks();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // After a failure the local list is empty, so cards from an earlier load are dropped and the
    // empty view with the failure text takes their place.
    _tasks = tasks;
    _loadFailed = failed;
    _loading = false;
    // The pending count is part of a tab's label, so the tabs are built anew for each answer. The
    // cards are drawn before the request count is asked for, so a slow second answer does not hold
    // them back.
    _rebuildTabs();
    _render();
    int count = 0;
    try {
        count = int((co_await repository->listReopenRequests()).size());
    } catch (...) {
        // A failed count is treated as no requests: the inbox button goes away, while the tasks
        // already shown stay and no error is reported.
        count = 0;
    }
    if (!self)
        co_return;
    _reopenCount = count;
    _rebuildInbox();
    --_loadsRunning;
}

// Replaces the whole tab bar, as the labels are passed to its constructor. Three pending tasks
// give "To sign (3)", none gives plain "To sign". Passing _tab keeps the user's selection across
// the swap.
void SignatureTasksScreen::_rebuildTabs()
{
    const int pending = sigtasks::pendingCount(_tasks);
    const QString pendingLabel =
        pending >= 1 ? L10n::f(u"To sign ({0})"_s, {pending}) : L10n::t(u"To sign"_s);
    auto* tabs = new AppSegmentedTabs({{QString::fromLatin1(sigtasks::kPendingTab), pendingLabel},
                                       {QString::fromLatin1(sigtasks::kSignedTab), L10n::t(u"Signed"_s)},
                                       {QString::fromLatin1(sigtasks::kAllTab), L10n::t(u"All"_s)}},
                                      _tab, [this](const QString& tab) { selectTab(tab); });
    tabs->setObjectName(u"signatureTaskTabs"_s);
    delete _tabs;
    _tabs = tabs;
    _tabRow->layout()->addWidget(tabs);
}

// The button exists only while the count is above zero. Clearing the pointer straight after the
// delete matters for the early return, since inboxButton() hands it out and the next call deletes
// it again.
void SignatureTasksScreen::_rebuildInbox()
{
    delete _inbox;
    _inbox = nullptr;
    if (_reopenCount <= 0)
        return;
    _inbox = new KitIconButton(_actions);
    _inbox->setObjectName(u"reopenInboxButton"_s);
    _inbox->setIcon(AppIcon::icon(AppIcon::inbox, [] { return KitPalette::current().title; }));
    // The count as the badge beside the icon.
    _inbox->setText(QString::number(_reopenCount));
    _inbox->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _inbox->setToolTip(L10n::t(u"Re-open requests"_s));
    _inbox->setAccessibleName(L10n::t(u"Re-open requests"_s));
    connect(_inbox, &QAbstractButton::clicked, this, &SignatureTasksScreen::openInbox);
    _actions->layout()->addWidget(_inbox);
}

// Draws one of three views: the spinner during a load, the empty text when no task passes the tab
// and the search, or the cards. The loading test must come first, because _tasks still holds the
// previous answer until the new one arrives.
void SignatureTasksScreen::_render()
{
    if (_loading) {
        _body->showSpinner();
        return;
    }
    const QList<MySignatureTask> shown = visible();
    if (shown.isEmpty()) {
        _body->showEmpty(_loadFailed ? AppIcon::cloudOff : AppIcon::signature,
                         emptyTextFor(_tab, _loadFailed));
        return;
    }
    QVBoxLayout* list = _body->showList();
    for (const MySignatureTask& task : shown)
        list->addWidget(_card(task));
    // The stretch takes up the spare height, so a short list stays at the top instead of spreading
    // its cards out.
    list->addStretch(1);
}

// Builds one card from top to bottom: title with status pill and menu, document name, then the
// optional rows. The object names set on the way are what card() and menuButton() search for.
QWidget* SignatureTasksScreen::_card(const MySignatureTask& task)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sm);
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::md);
    header->addWidget(new AppCardTitle(task.meetingTitle, 2), 1, Qt::AlignTop);
    const sigtasks::Look look = sigtasks::statusLook(task.status);
    auto* pill = new AppPill(L10n::t(look.label), QColor::fromRgb(look.colour));
    pill->setObjectName(u"signatureTaskStatus"_s);
    header->addWidget(pill, 0, Qt::AlignTop);
    // A button is added only if its menu would have entries, so menuButton() returns null for the
    // other tasks.
    if (!sigtasks::menuEntries(task).isEmpty()) {
        auto* more = new KitIconButton;
        more->setObjectName(u"signatureTaskMenu"_s);
        more->setIcon(AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::current().muted; }));
        more->setToolTip(L10n::t(u"More"_s));
        more->setAccessibleName(L10n::t(u"More"_s));
        // The task is captured by value, here and in the card's click handler, because the loop's
        // reference points into a temporary list that is gone by the time the user clicks.
        connect(more, &QAbstractButton::clicked, this, [this, task] { openMenu(task); });
        header->addWidget(more, 0, Qt::AlignTop);
    }
    column->addLayout(header);
    column->addWidget(new AppInfoRow(AppIcon::description, task.documentName));
    const QString meta = sigtasks::metaLine(task);
    if (!meta.isEmpty()) {
        auto* row = new AppInfoRow(AppIcon::calendar, meta);
        row->setObjectName(u"signatureTaskMeta"_s);
        column->addWidget(row);
    }
    if (task.isReopenRequested()) {
        auto* waiting = new AppInfoRow(
            AppIcon::sync, L10n::t(u"Waiting for the organiser to approve your re-open request."_s),
            QColor::fromRgb(sigtasks::kAmber));
        waiting->setObjectName(u"signatureTaskWaiting"_s);
        column->addWidget(waiting);
    }
    auto* card = new AppListCard(content, [this, task] { openTask(task); });
    card->setObjectName(u"signatureTask_"_s + task.id);
    return card;
}

// Returns while the menu is still open, since popup() does not block. The menu deletes itself when
// closed, so callers must not keep the returned pointer beyond that.
QMenu* SignatureTasksScreen::openMenu(const MySignatureTask& task)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(u"signatureTaskMenuPopup"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& entry : sigtasks::menuEntries(task)) {
        // Entries other than the re-open one are labelled and handled as history, so a new kind of
        // entry from menuEntries() needs its own case here.
        const bool reopen = entry == QLatin1StringView(sigtasks::kReopenEntry);
        QAction* action = menu->addAction(AppIcon::icon(reopen ? AppIcon::sync : AppIcon::schedule,
                                                        [] { return KitPalette::current().title; }),
                                          reopen ? L10n::t(u"Request re-open"_s) : L10n::t(u"History"_s));
        action->setData(entry);
        connect(action, &QAction::triggered, this, [this, task, reopen] {
            if (reopen)
                spawn(requestReopen(task));
            else
                showHistory(task);
        });
    }
    // The menu opens at the lower left corner of the card's button. When the task has no card on
    // show there is no button, and the mouse position is used instead.
    QAbstractButton* anchor = menuButton(task.id);
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
    return menu;
}

// Takes over the page: it goes to the navigator or, when there is none, is deleted here without a
// reload. A null page is accepted and does nothing.
void SignatureTasksScreen::_pushAndReload(QWidget* page)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator || !page) {
        delete page;
        return;
    }
    const QPointer<SignatureTasksScreen> self(this);
    // Listening for the page's destruction reloads the tasks however the user leaves it, without
    // the page having to report a result. The connection is made before the push so that it is in
    // place from the start.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            spawn(self->_load());
    });
    navigator->push(page);
}

// Minutes are opened by their media id on their own page. Other documents go to the reader in
// sign-only mode, with the task's id as the placeholder to focus.
void SignatureTasksScreen::openTask(const MySignatureTask& task)
{
    if (task.isMinutes) {
        _pushAndReload(new MinutesSignScreen(_scope, task.meetingId, task.mediaId, task.meetingTitle));
        return;
    }
    // The reader finds the box itself: neither the document nor the page is passed.
    _pushAndReload(screenRegistry().build(_scope, ReviewPackParams{.meetingId = task.meetingId,
                                                                   .title = task.meetingTitle,
                                                                   .sessionDayId = {},
                                                                   .embedded = false,
                                                                   .canAnnotate = true,
                                                                   .linksEnabled = false,
                                                                   .preferFinal = false,
                                                                   .reviewFeedback = false,
                                                                   .signOnly = true,
                                                                   .focusPlaceholderId = task.id,
                                                                   .isController = false}));
}

void SignatureTasksScreen::openInbox()
{
    _pushAndReload(new SignatureReopenInboxScreen(_scope));
}

void SignatureTasksScreen::showHistory(const MySignatureTask& task)
{
    SignatureHistorySheet::open(this, _scope, task);
}

// Asks for a reason, sends the request and reloads. The task is taken by value because the
// coroutine runs on after the caller's copy, held by a menu action that goes away with its menu,
// has been destroyed.
QCoro::Task<> SignatureTasksScreen::requestReopen(MySignatureTask task)
{
    const QPointer<SignatureTasksScreen> self(this);
    PromptField reason;
    reason.key = u"reason"_s;
    reason.label =
        L10n::t(u"Ask the meeting organiser to re-open this signature so you can sign it again (for "
                "example, if you signed in the wrong place). Your current signature stays until "
                "they approve."_s);
    reason.hint = L10n::t(u"Reason (optional)"_s);
    reason.keyboardType = PromptKeyboard::multiline;
    reason.minLines = 2;
    reason.maxLines = 4;
    // The dialog belongs to the window, not to this coroutine, and may be deleted with it during
    // the wait; the guarded pointer shows whether its text can still be read.
    QPointer<FieldsDialog> dialog =
        new FieldsDialog(L10n::t(u"Request re-open"_s), {reason}, L10n::t(u"Send request"_s), window());
    dialog->setObjectName(u"requestReopenDialog"_s);
    dialog->open();
    const int outcome = co_await dialogAnswer(dialog.data());
    QString text;
    if (dialog) {
        text = dialog->texts().value(u"reason"_s);
        dialog->deleteLater();
    }
    // Cancelling ends here without a message. The reason is optional, so an accepted dialog with
    // empty text goes on and sends an empty string.
    if (outcome != QDialog::Accepted || !self)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = task.meetingId;
    const QString placeholderId = task.id;
    const QString trimmed = text.trimmed();
    QString failure;
    try {
        co_await repository->requestReopen(meetingId, placeholderId, trimmed);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // An empty string means success further down, so an error without a text of its own must
        // be given one, or the user would be told that the request was sent.
        if (failure.isEmpty())
            failure = L10n::t(u"Could not send the request"_s);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showBottomMessage(failure);
        co_return;
    }
    showBottomMessage(L10n::t(u"Re-open request sent to the organiser."_s));
    // Loads again so that the card is drawn from the task's new state, such as the row saying that
    // the request waits for the organiser.
    co_await _load();
}

} // namespace quorvel
