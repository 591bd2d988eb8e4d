// The pack reader's signatures: the placeholders drawn over the pages with their tap and menu, placing
// new placeholders, signing one with the signature pad, laying a drawn signature on the page, and the
// bar of signing mode.
#include "core/l10n/l10n.h"
#include "core/pack/annotation_data.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/signature_pad.h"
#include "features/auth/ui/signing_identity.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/signature_layout.h"
#include "features/reviewpack/ui/pack_annotation_toolbar.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/placeholder_painting.h"
#include "features/reviewpack/ui/placeholder_sheets.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/sign_only_bar.h"
#include "session/settings_providers.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kSignatureInk = 0xFF161C26;
constexpr double kSignatureLineWidth = 2.4;

// Hands a right click on the page (the desktop's long press) to the reader.
class PressAndHold : public QObject {
public:
    PressAndHold(std::function<void(QPointF)> onHold, QObject* parent)
        : QObject(parent)
        , _onHold(std::move(onHold))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            _onHold(static_cast<QContextMenuEvent*>(event)->pos());
            return true;
        }
        return false;
    }

private:
    std::function<void(QPointF)> _onHold;
};

QCoro::Task<> createPlaceholder(std::shared_ptr<SignaturePlaceholderRepository> repo, QString meetingId,
                                QString documentId, int page, PlaceholderBox box, ParticipantMin who)
{
    // The answer is not used: the reload that follows shows the new box.
    co_await repo->create(meetingId, documentId, page, box, who.role, who.name, who.email);
}

// Creates one signature annotation per page in order; an error stops the loop and the pages done
// keep their signatures.
QCoro::Task<> createOnPages(QList<AnnotationCreator> creators)
{
    for (const AnnotationCreator& create : creators)
        co_await create();
}

} // namespace

void ReviewPackScreen::_setupSigning(QLayout* readerColumn)
{
    if (_params.signOnly) {
        _signOnlyBar = new SignOnlyBar(_reader);
        _signOnlyBar->hide();
        readerColumn->addWidget(_signOnlyBar);
        connect(_signOnlyBar, &SignOnlyBar::next, this, &ReviewPackScreen::_signOnlyNext);
        connect(_signOnlyBar, &SignOnlyBar::finished, this, [this] {
            if (PageNavigator* navigator = PageNavigator::of(this))
                navigator->pop();
        });
    }
    _scope.watch(this, mobileFeatureProvider(u"esign.enabled"_s),
                 [this](bool on) { _toolbar->setSwitch(u"signature"_s, on); });
    _scope.watch(this, mobileFeatureProvider(u"esign.assignPlaceholder"_s),
                 [this](bool on) { _toolbar->setSwitch(u"sigplaceholder"_s, on); });
    _pageView->installEventFilter(new PressAndHold(
        [this](QPointF at) {
            if (_tool != u"select"_s || !_doc)
                return;
            const QRectF page = _pageView->pageRect();
            if (!page.contains(at))
                return;
            if (const std::optional<SignaturePlaceholder> p =
                    _placeholderAt(_page, at - page.topLeft(), page.size()))
                spawn(_placeholderMenu(*p));
        },
        this));
}

bool ReviewPackScreen::_canPlacePlaceholders() const
{
    return _params.isController && !_params.loader;
}

bool ReviewPackScreen::_isMine(const SignaturePlaceholder& placeholder) const
{
    return signing::isMe(_scope, placeholder.assignedUserEmail);
}

QCoro::Task<> ReviewPackScreen::_loadPlaceholders()
{
    if (_params.loader)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const QString filter = _params.signOnly ? QString() : (_bundle ? _bundle->documentId : QString());
    const QString meetingId = _params.meetingId;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    QList<SignaturePlaceholder> loaded = co_await repo->list(meetingId, filter);
    if (!*alive)
        co_return;
    _placeholders = std::move(loaded);
    _pageView->update();
    _syncSignOnlyBar();
    if (_params.signOnly)
        _signOnlyFocusOnLoad();
}

void ReviewPackScreen::_paintPlaceholders(QPainter& painter, int page, const QSizeF& size) const
{
    for (const SignaturePlaceholder& p : _placeholders)
        if (signlayout::effectivePage(p) == page)
            placeholderpaint::paintPlaceholder(
                painter, p, signlayout::placeholderRect(p, size.width(), size.height()), _isMine(p));
    if (_tool == u"sigplaceholder"_s && _dragPage == page && _dragStart && _dragEnd)
        placeholderpaint::paintDragPreview(painter, QRectF(*_dragStart, *_dragEnd).normalized());
}

std::optional<SignaturePlaceholder> ReviewPackScreen::_placeholderAt(int page, QPointF at, QSizeF size) const
{
    // The last drawn lies on top.
    for (auto it = _placeholders.crbegin(); it != _placeholders.crend(); ++it)
        if (signlayout::effectivePage(*it) == page &&
            signlayout::placeholderRect(*it, size.width(), size.height()).contains(at))
            return *it;
    return std::nullopt;
}

void ReviewPackScreen::_onPlaceholderTap(const SignaturePlaceholder& placeholder)
{
    if (placeholder.isPending() && _isMine(placeholder)) {
        spawn(_signPlaceholder(placeholder));
        return;
    }
    const QString name = placeholder.assignedUserName.trimmed();
    if (placeholder.isPending())
        _toast(name.isEmpty() ? L10n::t(u"This signature is assigned to another user."_s)
                              : L10n::f(u"Assigned to {0}."_s, {name}));
    else if (placeholder.isDeclined())
        _toast(placeholder.declineReason.trimmed().isEmpty()
                   ? L10n::t(u"Declined"_s)
                   : L10n::f(u"Declined: {0}"_s, {placeholder.declineReason.trimmed()}));
    else
        _toast(L10n::t(u"Signed"_s));
}

QCoro::Task<> ReviewPackScreen::_placeholderMenu(SignaturePlaceholder placeholder)
{
    const bool mine = _isMine(placeholder);
    PlaceholderRights rights;
    rights.sign = placeholder.isPending() && mine;
    rights.decline = placeholder.isPending() && (mine || _canPlacePlaceholders());
    rights.remove = _canPlacePlaceholders() && !placeholder.isSigned();
    if (!rights.any()) {
        _onPlaceholderTap(placeholder);
        co_return;
    }
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<PlaceholderAction> action = co_await showPlaceholderMenu(this, placeholder, rights);
    if (!*alive || !action)
        co_return;
    if (*action == PlaceholderAction::sign)
        co_await _signPlaceholder(placeholder);
    else if (*action == PlaceholderAction::decline)
        co_await _declinePlaceholder(placeholder);
    else
        co_await _deletePlaceholder(placeholder);
}

QCoro::Task<> ReviewPackScreen::_deletePlaceholder(SignaturePlaceholder placeholder)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<ConfirmDialog> dialog =
        new ConfirmDialog(L10n::t(u"Delete placeholder"_s), L10n::t(u"Delete this signature placeholder?"_s),
                          L10n::t(u"Delete"_s), window());
    dialog->setObjectName(u"deletePlaceholderDialog"_s);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
    if (!*alive || answer != QDialog::Accepted)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _params.meetingId;
    const QString id = placeholder.id;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id] {
        return repo->remove(meetingId, id);
    };
    co_await _guard(change);
    if (*alive)
        co_await _loadPlaceholders();
}

QCoro::Task<> ReviewPackScreen::_declinePlaceholder(SignaturePlaceholder placeholder)
{
    const std::shared_ptr<bool> alive = _alive;
    PromptTextOptions options;
    options.hint = L10n::t(u"Reason (optional)"_s);
    options.okLabel = L10n::t(u"Decline"_s);
    options.maxLines = 3;
    const QString title = L10n::t(u"Decline signature"_s);
    const std::optional<QString> reason = co_await promptText(this, title, options);
    if (!*alive || !reason)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _params.meetingId;
    const QString id = placeholder.id;
    const QString text = reason->trimmed();
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id, text] {
        return repo->decline(meetingId, id, text);
    };
    co_await _guard(change);
    if (*alive)
        co_await _loadPlaceholders();
}

QCoro::Task<> ReviewPackScreen::_commitPlaceholder(int page, double W, double H)
{
    const std::optional<std::pair<QPointF, QPointF>> drag = _takeDrag(W, H);
    if (!drag)
        co_return;
    const auto& [startAt, endAt] = *drag;
    const std::optional<QPointF> start = startAt;
    const std::optional<QPointF> end = endAt;
    const PlaceholderBox box = signlayout::placeholderBoxOfDrag(*start, *end, W, H);
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<ParticipantMin> signer = co_await _pickSigner();
    if (!*alive || !signer)
        co_return;
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _params.meetingId;
    const QString documentId = _bundle ? _bundle->documentId : QString();
    const ParticipantMin who = *signer;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, documentId, page, box, who] {
        return createPlaceholder(repo, meetingId, documentId, page, box, who);
    };
    co_await _guard(change);
    if (*alive)
        co_await _loadPlaceholders();
}

QCoro::Task<std::optional<ParticipantMin>> ReviewPackScreen::_pickSigner()
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<MeetingsRepository> meetings = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _params.meetingId;
    QList<ParticipantMin> participants;
    try {
        participants = co_await meetings->participantsMin(meetingId);
    } catch (...) {
        participants.clear();
    }
    if (!*alive)
        co_return std::nullopt;
    co_return co_await showSignerPicker(this, participants);
}

QCoro::Task<bool> ReviewPackScreen::_ensureSignAuthorized()
{
    const QPointer<QWidget> self(this);
    co_return co_await signing::ensureSignAuthorized(_scope, self);
}

QCoro::Task<> ReviewPackScreen::_signPlaceholder(SignaturePlaceholder placeholder)
{
    if (!placeholder.isPending() || !_isMine(placeholder))
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const bool authorized = co_await _ensureSignAuthorized();
    if (!*alive || !authorized)
        co_return;
    const QString signer = signing::signerName(_scope);
    const SavedSignatureSlot slot = signing::savedSignatureSlot(_scope);
    const int withoutSignAll = 0;
    const std::optional<SignatureResult> result =
        co_await showSignatureDialog(this, signer, withoutSignAll, slot);
    if (!*alive || !result || result->strokes.isEmpty())
        co_return;
    const QString image = renderSignatureStrokesToPngBase64(result->strokes);
    const std::shared_ptr<SignaturePlaceholderRepository> repo =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _params.meetingId;
    const QString id = placeholder.id;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id, image] {
        return repo->sign(meetingId, id, image);
    };
    co_await _guard(change);
    if (*alive)
        co_await _loadPlaceholders();
}

QCoro::Task<> ReviewPackScreen::_placeSignature(int page, QPointF at, double W, double H)
{
    const std::shared_ptr<bool> alive = _alive;
    const bool authorized = co_await _ensureSignAuthorized();
    if (!*alive || !authorized || W <= 0 || H <= 0)
        co_return;
    const QList<int> pages = _signAllTargetPages();
    const QString signer = signing::signerName(_scope);
    const SavedSignatureSlot slot = signing::savedSignatureSlot(_scope);
    const int count = int(pages.size());
    const std::optional<SignatureResult> result = co_await showSignatureDialog(this, signer, count, slot);
    if (!*alive || !result || result->strokes.isEmpty())
        co_return;
    const signlayout::FlatStrokes flat = signlayout::flatten(result->strokes);
    AnnotationData data;
    data.color = QColor::fromRgba(kSignatureInk);
    data.lineWidth = kSignatureLineWidth;
    data.points = flat.points;
    data.strokeBreaks = flat.breaks;
    data.pointsInBox = true;
    if (result->signAll && pages.size() >= 2) {
        QList<AnnotationCreator> creators;
        for (int target : pages)
            creators.append(
                _creator(target, u"signature"_s, data, _shared, signlayout::kSignAllBox, result->signerName));
        const std::function<QCoro::Task<>()> change = [creators] { return createOnPages(creators); };
        co_await _runChange(change, true);
        if (!*alive)
            co_return;
        co_await _reloadAnnotations();
        if (*alive)
            _show();
        co_return;
    }
    const QRectF box = signlayout::signatureTapBox(at, W, H);
    const AnnotationCreator create = _creator(page, u"signature"_s, data, _shared, box, result->signerName);
    co_await _createTracked(create);
}

QList<int> ReviewPackScreen::_signAllTargetPages() const
{
    if (!_bundle || !_doc)
        return {};
    return signlayout::signAllTargetPages(_bundle->agenda);
}

QList<SignaturePlaceholder> ReviewPackScreen::_mySignTargets() const
{
    return signlayout::mySignTargets(_placeholders, signing::myEmail(_scope));
}

void ReviewPackScreen::_syncSignOnlyBar()
{
    if (!_signOnlyBar)
        return;
    const bool shown = _doc && _pageCount > 0 && !_error && !_loading;
    _signOnlyBar->setVisible(shown);
    const QList<SignaturePlaceholder> targets = _mySignTargets();
    _signOnlyBar->setCounts(int(targets.size()), signlayout::signedCount(targets));
}

void ReviewPackScreen::_signOnlyNext()
{
    const std::optional<int> page = signlayout::nextSignPage(_mySignTargets(), _page);
    if (!page) {
        _toast(L10n::t(u"All your signatures are done."_s));
        return;
    }
    _jumpTo(*page, true);
}

void ReviewPackScreen::_signOnlyFocusOnLoad()
{
    if (_signOnlyFocused)
        return;
    const std::optional<SignaturePlaceholder> target =
        signlayout::firstFocus(_mySignTargets(), _params.focusPlaceholderId);
    if (!target)
        return;
    _signOnlyFocused = true;
    const int page = signlayout::effectivePage(*target);
    // After the frame that shows the loaded boxes.
    QTimer::singleShot(0, this, [this, page] { _jumpTo(page, true); });
}

void ReviewPackScreen::_showEsignDisabled()
{
    if (isVisible())
        _toast(L10n::t(u"E-signature has been turned off by your administrator."_s));
}

} // namespace quorvel
