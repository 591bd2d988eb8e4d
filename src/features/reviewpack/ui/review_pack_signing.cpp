// The pack reader's signatures: the placeholders drawn over the pages with their tap and menu, placing
// new placeholders, signing one with the signature pad, and the bar of signing mode.
#include "features/reviewpack/ui/review_pack_signing.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/page_navigator.h"
#include "features/auth/auth_routes.h"
#include "features/auth/signing_identity.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "features/reviewpack/signature_layout.h"
#include "features/reviewpack/ui/placeholder_painting.h"
#include "features/reviewpack/ui/placeholder_sheets.h"
#include "features/reviewpack/ui/sign_only_bar.h"
#include "router/screen_registry.h"

#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Takes its arguments by value: a coroutine keeps its parameters in its own frame, so the request
// does not depend on the lambda in `placeFromDrag` that starts it.
QCoro::Task<> createPlaceholder(std::shared_ptr<SignaturePlaceholderRepository> repo, QString meetingId,
                                QString documentId, int page, PlaceholderBox box, ParticipantMin who)
{
    // The answer is not used: the reload that follows shows the new box.
    co_await repo->create(meetingId, documentId, page, box, who.role, who.name, who.email);
}

} // namespace

PackSigning::PackSigning(ProviderScope& scope, PackSigningHost& host, PackSigningSettings settings,
                         QWidget* context, QWidget* barParent)
    : QObject(context)
    , _scope(scope)
    , _host(host)
    , _settings(std::move(settings))
    , _context(context)
{
    // Outside signing mode no bar is built, so code that uses `_bar` has to allow for null, as
    // `syncBar` does.
    if (!_settings.signOnly)
        return;
    _bar = new SignOnlyBar(barParent);
    _bar->hide();
    connect(_bar, &SignOnlyBar::next, this, &PackSigning::next);
    // Finishing closes the screen through the navigator found from the context; with no context or
    // no navigator the button does nothing.
    connect(_bar, &SignOnlyBar::finished, this, [this] {
        if (PageNavigator* navigator = _context ? PageNavigator::of(_context) : nullptr)
            navigator->pop();
    });
}

PackSigning::~PackSigning()
{
    stop();
}

// Coroutines under way hold their own copy of this shared flag and test it after each wait, before
// touching members, so they can still read it once the object is gone. Requests already sent are
// not cancelled; only what would follow them here is dropped. The flag is not set back to true in
// this class's code.
void PackSigning::stop()
{
    *_alive = false;
}

SignOnlyBar* PackSigning::bar() const
{
    return _bar;
}

bool PackSigning::isMine(const SignaturePlaceholder& placeholder) const
{
    return signing::isMe(_scope, placeholder.assignedUserEmail);
}

QCoro::Task<> PackSigning::load()
{
    // With a loader nothing is fetched, so the reload at the end of `_change` does nothing there
    // either.
    if (_settings.hasLoader)
        co_return;
    // Everything the request needs is read before the wait; afterwards members may be used only
    // once the flag has been checked.
    const std::shared_ptr<bool> alive = _alive;
    const QString filter = _settings.signOnly ? QString() : _host.openedDocumentId();
    const QString meetingId = _settings.meetingId;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    // If the request throws, the assignment below is not reached and the placeholders shown so far
    // stay.
    QList<SignaturePlaceholder> loaded = co_await repo->list(meetingId, filter);
    if (!*alive)
        co_return;
    // The list is replaced before the signal, the bar and the first focus, because painting, the
    // counts and the jump read `_placeholders`.
    _placeholders = std::move(loaded);
    Q_EMIT placeholdersChanged();
    syncBar();
    if (_settings.signOnly)
        _focusOnLoad();
}

void PackSigning::paint(QPainter& painter, int page, const QSizeF& size) const
{
    // Boxes are drawn in list order, so a later one covers an earlier one. The rectangle comes
    // from the same function as in `placeholderAt`; taps hit what is drawn only if both are given
    // the same page size.
    for (const SignaturePlaceholder& p : _placeholders)
        if (signlayout::effectivePage(p) == page)
            placeholderpaint::paintPlaceholder(
                painter, p, signlayout::placeholderRect(p, size.width(), size.height()), isMine(p));
}

std::optional<SignaturePlaceholder> PackSigning::placeholderAt(int page, QPointF at, QSizeF size) const
{
    // The last drawn lies on top.
    for (auto it = _placeholders.crbegin(); it != _placeholders.crend(); ++it)
        if (signlayout::effectivePage(*it) == page &&
            signlayout::placeholderRect(*it, size.width(), size.height()).contains(at))
            return *it;
    return std::nullopt;
}

void PackSigning::tap(const SignaturePlaceholder& placeholder)
{
    // Only a pending box of the user's own starts signing. Any other box just explains itself with
    // a message: who it is assigned to, why it was declined, or that it is signed.
    if (placeholder.isPending() && isMine(placeholder)) {
        spawn(_sign(placeholder));
        return;
    }
    const QString name = placeholder.assignedUserName.trimmed();
    if (placeholder.isPending())
        rootScaffoldMessengerKey.showMessage(name.isEmpty()
                                                 ? L10n::t(u"This signature is assigned to another user."_s)
                                                 : L10n::f(u"Assigned to {0}."_s, {name}));
    else if (placeholder.isDeclined())
        rootScaffoldMessengerKey.showMessage(
            placeholder.declineReason.trimmed().isEmpty()
                ? L10n::t(u"Declined"_s)
                : L10n::f(u"Declined: {0}"_s, {placeholder.declineReason.trimmed()}));
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Signed"_s));
}

// The placeholder is taken by value because a reload may replace the list while the menu is open.
QCoro::Task<> PackSigning::openMenu(SignaturePlaceholder placeholder)
{
    const bool mine = isMine(placeholder);
    PlaceholderRights rights;
    // Examples: a pending box assigned to someone else offers a user who may place boxes decline
    // and delete, but not sign; a declined box offers that user only delete; a signed box offers
    // nothing.
    rights.sign = placeholder.isPending() && mine;
    rights.decline = placeholder.isPending() && (mine || canPlace());
    rights.remove = canPlace() && !placeholder.isSigned();
    // With no rights the menu would be empty, so the box answers as it does to a tap; a signed one
    // shows "Signed".
    if (!rights.any()) {
        tap(placeholder);
        co_return;
    }
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<PlaceholderAction> action =
        co_await showPlaceholderMenu(_context, placeholder, rights);
    // No action means the menu was closed without a choice.
    if (!*alive || !action)
        co_return;
    if (*action == PlaceholderAction::sign)
        co_await _sign(placeholder);
    else if (*action == PlaceholderAction::decline)
        co_await _decline(placeholder);
    else
        co_await _delete(placeholder);
}

// The shared path of create, sign, decline and delete: the host runs the change under its guard,
// and the list is then fetched again rather than edited locally, so the boxes show what the
// repository holds. The reload runs after the guard has returned, and not at all if this object
// was stopped meanwhile.
QCoro::Task<> PackSigning::_change(std::function<QCoro::Task<>()> change)
{
    const std::shared_ptr<bool> alive = _alive;
    co_await _host.runGuarded(change);
    if (*alive)
        co_await load();
}

QCoro::Task<> PackSigning::_delete(SignaturePlaceholder placeholder)
{
    const std::shared_ptr<bool> alive = _alive;
    // The dialog is a child of the window and may be destroyed with it during the wait; the
    // guarded pointer turns null then, and `deleteLater` is skipped.
    QPointer<ConfirmDialog> dialog =
        new ConfirmDialog(L10n::t(u"Delete placeholder"_s), L10n::t(u"Delete this signature placeholder?"_s),
                          L10n::t(u"Delete"_s), _context->window());
    dialog->setObjectName(u"deletePlaceholderDialog"_s);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
    if (!*alive || answer != QDialog::Accepted)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _settings.meetingId;
    const QString id = placeholder.id;
    // The lambda captures the repository and copies of the ids, not `this`, so running it needs no
    // member of this object.
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id] {
        return repo->remove(meetingId, id);
    };
    co_await _change(change);
}

QCoro::Task<> PackSigning::_decline(SignaturePlaceholder placeholder)
{
    const std::shared_ptr<bool> alive = _alive;
    PromptTextOptions options;
    options.hint = L10n::t(u"Reason (optional)"_s);
    options.okLabel = L10n::t(u"Decline"_s);
    options.maxLines = 3;
    const QString title = L10n::t(u"Decline signature"_s);
    const std::optional<QString> reason = co_await promptText(_context, title, options);
    // No value means the prompt was cancelled. An empty reason is a valid answer and still
    // declines.
    if (!*alive || !reason)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _settings.meetingId;
    const QString id = placeholder.id;
    // "  on leave " is sent as "on leave"; a reason of only spaces is sent empty, and `tap` then
    // shows plain "Declined".
    const QString text = reason->trimmed();
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id, text] {
        return repo->decline(meetingId, id, text);
    };
    co_await _change(change);
}

QCoro::Task<> PackSigning::placeFromDrag(int page, QPointF start, QPointF end, double W, double H)
{
    // The box is worked out before the signer is picked, from the page size the drag was made at,
    // so resizing the page while the picker is open does not shift it.
    const PlaceholderBox box = signlayout::placeholderBoxOfDrag(start, end, W, H);
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<ParticipantMin> signer = co_await _pickSigner();
    if (!*alive || !signer)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _settings.meetingId;
    const QString documentId = _host.openedDocumentId();
    const ParticipantMin who = *signer;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, documentId, page, box, who] {
        return createPlaceholder(repo, meetingId, documentId, page, box, who);
    };
    co_await _change(change);
}

QCoro::Task<std::optional<ParticipantMin>> PackSigning::_pickSigner()
{
    const std::shared_ptr<bool> alive = _alive;
    const QString meetingId = _settings.meetingId;
    QList<ParticipantMin> participants;
    // A failed participant lookup is treated as an empty list, so the picker still opens instead
    // of the whole placement failing.
    try {
        const MeetingSignersRoute route{meetingId};
        participants = co_await screenRegistry().ask(_context, _scope, route);
    } catch (...) {
        participants.clear();
    }
    if (!*alive)
        co_return std::nullopt;
    co_return co_await showSignerPicker(_context, participants);
}

QCoro::Task<bool> PackSigning::ensureAuthorized()
{
    // No member is read after this wait, so no alive check is needed here; `_sign` makes its own
    // when the answer arrives.
    const QPointer<QWidget> context = _context;
    co_return co_await screenRegistry().ask(context, _scope, SignAuthorizationRoute{});
}

QCoro::Task<std::optional<SignatureResult>> PackSigning::drawSignature(int signAllCount)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString signer = signing::signerName(_scope);
    const SavedSignatureSlot slot = signing::savedSignatureSlot(_scope);
    std::optional<SignatureResult> result =
        co_await showSignatureDialog(_context, signer, signAllCount, slot);
    // A cancelled dialog, a signature without strokes and a stopped object all give no result, so
    // callers have one case to handle.
    if (!*alive || !result || result->strokes.isEmpty())
        co_return std::nullopt;
    co_return result;
}

QCoro::Task<> PackSigning::_sign(SignaturePlaceholder placeholder)
{
    // Tested again although `tap` and the menu already did, so that neither authorisation nor the
    // signature pad is started for a box the user cannot sign.
    if (!placeholder.isPending() || !isMine(placeholder))
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const bool authorized = co_await ensureAuthorized();
    if (!*alive || !authorized)
        co_return;
    // Zero is passed as the sign-all count, since this path signs just the one placeholder.
    const int withoutSignAll = 0;
    const std::optional<SignatureResult> result = co_await drawSignature(withoutSignAll);
    if (!*alive || !result)
        co_return;
    // The strokes are rendered once, before the guarded change, which then only has to send the
    // finished image.
    const QString image = renderSignatureStrokesToPngBase64(result->strokes);
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _settings.meetingId;
    const QString id = placeholder.id;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id, image] {
        return repo->sign(meetingId, id, image);
    };
    co_await _change(change);
}

QList<SignaturePlaceholder> PackSigning::_myTargets() const
{
    // Worked out anew on each call from the current list and the user's current email, so there is
    // no second list to keep in step after a reload.
    return signlayout::mySignTargets(_placeholders, signing::myEmail(_scope));
}

void PackSigning::syncBar()
{
    if (!_bar)
        return;
    // The bar shows only while the host shows pages, so this has to run again when that changes,
    // not only after a load.
    _bar->setVisible(_host.showsPages());
    const QList<SignaturePlaceholder> targets = _myTargets();
    // The first number is all of the user's boxes, the second those already signed: three boxes
    // with one signed give 3 and 1.
    _bar->setCounts(int(targets.size()), signlayout::signedCount(targets));
}

void PackSigning::next()
{
    // The search is given the page now shown, so the result depends on where the user has paged
    // to. No page means nothing is left to sign.
    const std::optional<int> page = signlayout::nextSignPage(_myTargets(), _host.shownPage());
    if (!page) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"All your signatures are done."_s));
        return;
    }
    _host.showPage(*page);
}

void PackSigning::_focusOnLoad()
{
    // The jump happens once per object. Without this, the reload after each signature would pull
    // the user back to a target page.
    if (_focused)
        return;
    const std::optional<SignaturePlaceholder> target =
        signlayout::firstFocus(_myTargets(), _settings.focusPlaceholderId);
    // `_focused` is still false here, so a first load without a target leaves the jump to a later
    // one.
    if (!target)
        return;
    _focused = true;
    // The page number is copied because the timer fires later, when the list may have changed.
    // Passing `this` as the timer's context drops the call if the object is destroyed first.
    const int page = signlayout::effectivePage(*target);
    // After the frame that shows the loaded boxes.
    QTimer::singleShot(0, this, [this, page] { _host.showPage(page); });
}

void PackSigning::showEsignDisabled()
{
    // A reader that is hidden or gone stays quiet, since the message appears in the application's
    // shared message area and not in the reader itself.
    if (_context && _context->isVisible())
        rootScaffoldMessengerKey.showMessage(
            L10n::t(u"E-signature has been turned off by your administrator."_s));
}

} // namespace quorvel
