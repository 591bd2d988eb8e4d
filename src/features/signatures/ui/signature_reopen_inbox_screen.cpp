/*
 * Shows the waiting re-open requests as cards and sends the organiser's decisions to the
 * repository. Every change of state goes through _load, which fetches the list and calls _render
 * to rebuild the body from _loading, _loadFailed and _requests. A card's buttons lead to the
 * decision dialog or to the pack reader. A confirmed dialog runs decide, which locks the buttons,
 * sends the answer and reloads; closing the reader reloads too. The coroutines may outlive the
 * screen, so each checks a guarded pointer after waiting.
 */
#include "features/signatures/ui/signature_reopen_inbox_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/signatures/signature_task_rules.h"
#include "features/signatures/ui/signature_list_body.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Gives a filled button white text on the colour, or an outlined one the colour for both text and
// border. The single arg call fills both %1 places of the outlined style.
void colourButton(QPushButton* button, QRgb colour, bool filled)
{
    const QString c = QColor::fromRgb(colour).name();
    button->setStyleSheet(
        filled ? u"QPushButton { background: %1; color: white; border: none; }"_s.arg(c)
               : u"QPushButton { color: %1; border: 1px solid %1; background: transparent; }"_s.arg(c));
}

} // namespace

SignatureReopenInboxScreen::SignatureReopenInboxScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    ReloadKey::install(this, [this] { spawn(_load()); });
    setObjectName(u"signatureReopenInboxScreen"_s);
    _body = new SignatureListBody;
    _body->setObjectName(u"reopenInboxBody"_s);
    QPushButton* refresh = ListScreenFrame::newRefreshButton(this);
    connect(refresh, &QAbstractButton::clicked, this, [this] { spawn(reload()); });
    auto* page = new PageScaffold(L10n::t(u"Re-open requests"_s), _body, {refresh});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    // Needs _body to exist. _loading starts out true, so this first call shows the spinner.
    _render();
    spawn(_load());
}

QString SignatureReopenInboxScreen::emptyText() const
{
    return _body->emptyText();
}

// Looks only in the view shown now, so a replaced list that still awaits deletion is not searched.
// The result is null while the spinner or the empty view is up, and the pointer goes stale with
// the next render.
QWidget* SignatureReopenInboxScreen::card(const QString& placeholderId) const
{
    QWidget* list = _body->current();
    return list ? list->findChild<QWidget*>(u"reopenRequest_"_s + placeholderId) : nullptr;
}

QString SignatureReopenInboxScreen::requesterLine(const SignatureReopenRequest& request)
{
    QString who = request.requestedByName;
    if (who.isEmpty())
        who = request.requestedByEmail;
    if (who.isEmpty())
        who = L10n::t(u"a signer"_s);
    return L10n::f(u"Requested by {0}"_s, {who});
}

QCoro::Task<> SignatureReopenInboxScreen::reload()
{
    co_await _load();
}

QCoro::Task<> SignatureReopenInboxScreen::_load()
{
    const QPointer<SignatureReopenInboxScreen> self(this);
    // The old error is cleared and the spinner drawn before the request starts, so a reload
    // replaces the cards at once.
    _loading = true;
    _loadFailed = false;
    _render();
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    QList<SignatureReopenRequest> requests;
    bool failed = false;
    try {
        requests = co_await repository->listReopenRequests();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // After a failure this assigns an empty list, so earlier cards do not come back. _render
    // relies on that, as it looks at _loadFailed only when there are no requests.
    _requests = requests;
    _loadFailed = failed;
    _loading = false;
    _render();
}

// The order of the tests matters: while loading, _requests may still hold the previous result, so
// the spinner has to win over both the cards and the empty text.
void SignatureReopenInboxScreen::_render()
{
    if (_loading) {
        _body->showSpinner();
        return;
    }
    if (_requests.isEmpty()) {
        if (_loadFailed)
            _body->showEmpty(AppIcon::cloudOff,
                             L10n::t(u"Couldn’t load re-open requests. Pull down to retry."_s));
        else
            _body->showEmpty(AppIcon::inbox, L10n::t(u"No signature re-open requests waiting for you."_s));
        return;
    }
    QVBoxLayout* list = _body->showList();
    for (const SignatureReopenRequest& request : std::as_const(_requests))
        list->addWidget(_card(request));
    list->addStretch(1);
    // New buttons start out enabled. When the reload after a decision ends, _busy is still true,
    // and this locks the fresh cards until decide finishes.
    _setBusy(_busy);
}

QWidget* SignatureReopenInboxScreen::_card(const SignatureReopenRequest& request)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::md);
    header->addWidget(
        new AppIconView(AppIcon::sync, IconSize::action, [] { return QColor::fromRgb(sigtasks::kAmber); }));
    header->addWidget(new AppCardTitle(request.documentName), 1);
    // A version of 3 shows as "v3"; zero or less shows no badge.
    if (request.signVersion > 0) {
        auto* version = new KitText(u"v"_s + QString::number(request.signVersion), TextStyle::captionBold,
                                    [] { return KitPalette::current().muted; });
        version->setObjectName(u"reopenVersion"_s);
        header->addWidget(version);
    }
    column->addLayout(header);
    auto* meeting =
        new KitText(request.meetingTitle, TextStyle::caption, [] { return KitPalette::current().muted; });
    meeting->setMaxLines(1);
    column->addWidget(meeting);
    auto* who = new AppInfoRow(AppIcon::person, requesterLine(request));
    who->setObjectName(u"reopenRequester"_s);
    column->addWidget(who);
    if (!request.reopenReason.isEmpty()) {
        auto* panel = new QWidget;
        panel->setObjectName(u"reopenReason"_s);
        panel->setAttribute(Qt::WA_StyledBackground);
        // The selector limits the background to the panel itself, so the object name must stay the
        // same as in the style text. HexArgb keeps the tint's alpha channel, which the default
        // colour name leaves out.
        panel->setStyleSheet(u"#reopenReason { background: %1; border-radius: 8px; }"_s.arg(
            KitPalette::tint(QColor::fromRgb(sigtasks::kAmber), 0.12).name(QColor::HexArgb)));
        auto* panelRow = new QVBoxLayout(panel);
        panelRow->setContentsMargins(Space::mdPlus, Space::md, Space::mdPlus, Space::md);
        panelRow->addWidget(new KitText(u"\u201C"_s + request.reopenReason + u"\u201D"_s, TextStyle::label,
                                        [] { return KitPalette::current().title; }));
        column->addWidget(panel);
    }
    // Zero or less means there is no page to show, so the row is left out.
    if (request.pageNumber > 0) {
        auto* page = new AppInfoRow(AppIcon::description, L10n::f(u"Page {0}"_s, {request.pageNumber}));
        page->setObjectName(u"reopenPage"_s);
        column->addWidget(page);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    QPushButton* approve = KitButton::filled(L10n::t(u"Re-open"_s), content, AppIcon::lock);
    approve->setObjectName(u"reopenApprove"_s);
    colourButton(approve, sigtasks::kGreen, true);
    QPushButton* decline = KitButton::outlined(L10n::t(u"Decline"_s), content);
    decline->setObjectName(u"reopenDecline"_s);
    decline->setIcon(AppIcon::icon(AppIcon::close, QColor::fromRgb(sigtasks::kRed)));
    colourButton(decline, sigtasks::kRed, false);
    buttons->addWidget(approve, 1);
    buttons->addWidget(decline, 1);
    column->addLayout(buttons);
    QPushButton* open = KitButton::text(L10n::t(u"Open the document"_s), content);
    open->setObjectName(u"reopenOpenDocument"_s);
    open->setIcon(AppIcon::icon(AppIcon::link, [] { return KitPalette::current().primary; }));
    column->addWidget(open, 0, Qt::AlignLeading);
    // The handlers capture a copy of the request. The reference passed in points into _requests,
    // whose contents are replaced by the next load, while a dialog opened from here may still be
    // waiting.
    connect(approve, &QAbstractButton::clicked, this,
            [this, request] { spawn(openDecideDialog(request, true)); });
    connect(decline, &QAbstractButton::clicked, this,
            [this, request] { spawn(openDecideDialog(request, false)); });
    connect(open, &QAbstractButton::clicked, this, [this, request] { openPack(request); });
    auto* card = new AppListCard(content);
    // card() finds the widget by this name, so the prefix must match the one used there.
    card->setObjectName(u"reopenRequest_"_s + request.id);
    return card;
}

// Locks or frees the buttons of all cards together, so one decision runs at a time from the cards.
// They are found by the object names set in _card; a button added there needs its name in this
// list. With the spinner showing nothing is found, but the flag is kept and _render applies it
// later.
void SignatureReopenInboxScreen::_setBusy(bool busy)
{
    _busy = busy;
    QWidget* list = _body->current();
    if (!list)
        return;
    for (const char* name : {"reopenApprove", "reopenDecline", "reopenOpenDocument"})
        for (QPushButton* button : list->findChildren<QPushButton*>(QLatin1StringView(name)))
            button->setEnabled(!busy);
}

// Does nothing when the screen sits under no navigator or when the registry builds no screen for
// these parameters.
void SignatureReopenInboxScreen::openPack(const SignatureReopenRequest& request)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // The whole pack, not the signing mode: the organiser looks at the signature in its place.
    QWidget* reader = screenRegistry().build(_scope, ReviewPackParams{.meetingId = request.meetingId,
                                                                      .title = request.meetingTitle,
                                                                      .sessionDayId = {},
                                                                      .embedded = false,
                                                                      .canAnnotate = true,
                                                                      .linksEnabled = false,
                                                                      .preferFinal = false,
                                                                      .reviewFeedback = false,
                                                                      .signOnly = false,
                                                                      .focusPlaceholderId = {},
                                                                      .isController = false});
    if (!reader)
        return;
    const QPointer<SignatureReopenInboxScreen> self(this);
    // The list may be out of date once the reader goes away, so its destruction starts a reload.
    // The pointer is tested because the reader can also be destroyed while this screen is being
    // torn down, when no load may start.
    connect(reader, &QObject::destroyed, this, [self] {
        if (self)
            spawn(self->_load());
    });
    navigator->push(reader);
}

// Takes the request by value because the coroutine waits for the user and the caller's copy may be
// gone by then.
QCoro::Task<> SignatureReopenInboxScreen::openDecideDialog(SignatureReopenRequest request, bool approve)
{
    const QPointer<SignatureReopenInboxScreen> self(this);
    // Unlike requesterLine, this goes straight from the name to a general wording and leaves the
    // e-mail address out.
    const QString name =
        request.requestedByName.isEmpty() ? L10n::t(u"the signer"_s) : request.requestedByName;
    const QString text =
        approve ? L10n::f(u"This removes {0}’s current signature on “{1}” and re-opens the field so they can "
                          "sign again."_s,
                          {name, request.documentName})
                : L10n::f(u"Keep {0}’s signature on “{1}” as it is and dismiss the re-open request."_s,
                          {name, request.documentName});
    PromptField note;
    note.key = u"note"_s;
    note.label = text;
    note.hint = L10n::t(u"Add a note (optional)"_s);
    note.keyboardType = PromptKeyboard::multiline;
    note.minLines = 1;
    note.maxLines = 4;
    // The dialog's parent is the window, which can be closed during the wait and take the dialog
    // with it. The guarded pointer shows whether it still exists.
    QPointer<FieldsDialog> dialog =
        new FieldsDialog(approve ? L10n::t(u"Re-open signature"_s) : L10n::t(u"Decline request"_s), {note},
                         approve ? L10n::t(u"Re-open"_s) : L10n::t(u"Decline"_s), window());
    dialog->setObjectName(u"decideReopenDialog"_s);
    colourButton(dialog->okButton(), approve ? sigtasks::kGreen : sigtasks::kRed, true);
    // open() returns at once; the coroutine pauses on the next line until the dialog is answered.
    dialog->open();
    const int outcome = co_await dialogAnswer(dialog.data());
    QString typed;
    // The text is read before the dialog is released. This comes ahead of the test below, so the
    // dialog is also removed after a cancel or when the screen has gone.
    if (dialog) {
        typed = dialog->texts().value(u"note"_s);
        dialog->deleteLater();
    }
    if (outcome != QDialog::Accepted || !self)
        co_return;
    // A note of nothing but spaces or line breaks becomes empty and is sent as such.
    const QString trimmed = typed.trimmed();
    co_await decide(request, approve, trimmed);
}

// Keeps the buttons locked over both the request and the reload that follows it, so an answered
// card can't be pressed again in between.
QCoro::Task<> SignatureReopenInboxScreen::decide(SignatureReopenRequest request, bool approve, QString note)
{
    const QPointer<SignatureReopenInboxScreen> self(this);
    _setBusy(true);
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = request.meetingId;
    const QString placeholderId = request.id;
    // Doubles as the success flag: empty after the try block means the decision was recorded.
    QString failure;
    try {
        co_await repository->decideReopen(meetingId, placeholderId, approve, note);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // An error without a text of its own must still leave something here, or the failure would
        // be reported as a success.
        if (failure.isEmpty())
            failure = L10n::t(u"Could not record your decision"_s);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(
            approve ? L10n::t(u"Signature re-opened. The signer can sign again."_s)
                    : L10n::t(u"Re-open request declined."_s));
        // Only a success reloads the list. After a failure the card stays, and its buttons are
        // freed below for another try.
        co_await _load();
    } else {
        rootScaffoldMessengerKey.showMessage(failure);
    }
    // Tested again because the reload was a second wait in which the screen may have been closed.
    if (self)
        _setBusy(false);
}

} // namespace quorvel
