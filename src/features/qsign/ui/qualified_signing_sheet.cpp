/*
 * Draws the sheet's one body widget from scratch out of its loading and sending flags, envelope
 * and documents; _load() and _send() change that state and call _render() to show it. _load() runs
 * from the constructor, from the refresh button and after a successful send, while _open() only
 * hands a checked address to the browser. A coroutine can outlive the sheet, so those that touch
 * it after a wait hold a QPointer and test it, then _isOpen(), before going on.
 */
#include "features/qsign/ui/qualified_signing_sheet.h"

#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/qsign/qsign_providers.h"
#include "features/qsign/qsign_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "session/dio_provider.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

KitText* sectionLabel(const QString& english, QWidget* parent)
{
    auto* label = new AppSectionLabel(L10n::t(english).toUpper(), parent);
    label->setObjectName(u"qsignSectionLabel"_s);
    return label;
}

// An empty status reads "Pending" and gets the muted colour, because statusColor() finds no match
// for it. Any other status is shown as the server sent it, untranslated.
AppPill* statusPill(const QString& status, QWidget* parent)
{
    auto* pill = new AppPill(status.isEmpty() ? L10n::t(u"Pending"_s) : status,
                             QualifiedSigningSheet::statusColor(status), {}, parent);
    pill->setObjectName(u"qsignStatusPill"_s);
    return pill;
}

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    line->setSpacing(Space::lg);
    return line;
}

} // namespace

// Matching ignores case, so "Signed" and "SIGNED" are both green. A status not listed here, an
// empty one included, falls through to the muted colour.
QColor QualifiedSigningSheet::statusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == "signed"_L1 || s == "completed"_L1)
        return QColor::fromRgba(KitPalette::kGreen);
    if (s == "declined"_L1)
        return QColor::fromRgba(KitPalette::kRed);
    return KitPalette::current().muted;
}

// The scope is used only here. The repositories are kept as shared pointers, which the coroutines
// copy so that a running request keeps its repository alive after the sheet is gone.
QualifiedSigningSheet::QualifiedSigningSheet(ProviderScope& scope, QString meetingId, QWidget* parent)
    : QWidget(parent)
    , _meetingId(std::move(meetingId))
    , _qsign(scope.read(qsignRepositoryProvider))
    , _placeholders(scope.read(signaturePlaceholderRepositoryProvider))
    , _apiBase(scope.read(dioProvider)->baseUrl())
{
    setObjectName(u"qualifiedSigningSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::xxl);
    column->setSpacing(Space::lg);

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::lg);
    header->addWidget(
        new AppIconView(
            AppIcon::shieldCheck, 28, [] { return QColor::fromRgba(KitPalette::kVerifiedGreen); }, this),
        0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    auto* title = new KitText(
        L10n::t(u"Nafath signing"_s), TextStyle::titleBold, [] { return KitPalette::current().title; }, this);
    title->setHeading(true);
    titles->addWidget(title);
    titles->addWidget(muted(L10n::t(u"Qualified signatures via Sadq + Nafath"_s), this));
    header->addLayout(titles, 1);
    _refresh = refreshButton(this);
    _refresh->setObjectName(u"qsignRefresh"_s);
    connect(_refresh, &QPushButton::clicked, this, [this] { spawn(_load()); });
    header->addWidget(_refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    _bodyHolder = new QVBoxLayout;
    _bodyHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_bodyHolder, 1);
    // Comes last: the coroutine runs at once up to its first wait, and the _render() in that
    // stretch already uses _refresh and _bodyHolder.
    spawn(_load());
}

KitModalSheet* QualifiedSigningSheet::show(QWidget* context, ProviderScope& scope, const QString& meetingId)
{
    auto* sheet = new QualifiedSigningSheet(scope, meetingId);
    KitModalSheet* modal = KitModalSheet::open(context, sheet, KitSheetHeight::fitting(0.9));
    // The sheet is also the connection's context, so the captured pointer is not used after its
    // deletion. The flag covers the time when the modal has closed but the sheet still exists, in
    // which the QPointer alone would not stop late results.
    connect(modal, &KitModalSheet::closed, sheet, [sheet] { sheet->_closed = true; });
    return modal;
}

QCoro::Task<> QualifiedSigningSheet::_load()
{
    const QPointer<QualifiedSigningSheet> self(this);
    _loading = true;
    _render();
    // Both requests are on their way before either answer is awaited.
    const std::shared_ptr<QsignRepository> qsign = _qsign;
    // With answers after 300 ms and 500 ms the whole wait is about 500 ms, not 800 ms, because
    // awaiting the first does not hold back the second.
    QCoro::Task<std::optional<QsignStatus>> latest = qsign->latest(_meetingId);
    QCoro::Task<QList<QsignSendDoc>> docs = _loadSendableDocs();
    std::optional<QsignStatus> envelope = co_await std::move(latest);
    QList<QsignSendDoc> documents = co_await std::move(docs);
    // The pointer is tested first, since _isOpen() reads a member and the sheet may have been
    // deleted during the wait.
    if (!self || !_isOpen())
        co_return;
    // An answer that says no envelope exists is stored like no answer, so _render() needs one test
    // for both.
    _envelope = envelope && envelope->exists ? envelope : std::nullopt;
    _documents = std::move(documents);
    // Cleared before _render(), which would otherwise draw the spinner again and leave Refresh
    // disabled.
    _loading = false;
    _render();
}

// Turns a failed request into an empty list, so the envelope can still be shown when the
// placeholders cannot be read.
QCoro::Task<QList<QsignSendDoc>> QualifiedSigningSheet::_loadSendableDocs()
{
    // These copies live in the coroutine's frame. The code after the wait uses no member of the
    // sheet, so it needs no QPointer.
    const std::shared_ptr<SignaturePlaceholderRepository> placeholders = _placeholders;
    const QString meetingId = _meetingId;
    try {
        const QString everyDocument;
        const QList<SignaturePlaceholder> list = co_await placeholders->list(meetingId, everyDocument);
        co_return qsign::sendableDocs(list);
    } catch (...) {
        co_return QList<QsignSendDoc>();
    }
}

// mediaId is taken by value: the first _render() replaces the row whose button started this, and
// the id is still needed after that.
QCoro::Task<> QualifiedSigningSheet::_send(QString mediaId)
{
    const QPointer<QualifiedSigningSheet> self(this);
    // Set before _render(), so every Send button is rebuilt disabled and a second click cannot
    // start another request.
    _sending = true;
    _render();
    const std::shared_ptr<QsignRepository> qsign = _qsign;
    const QString meetingId = _meetingId;
    const QString title = L10n::t(u"Meeting document"_s);
    bool sent = false;
    try {
        // Only start() sits in the try, so the message tells how the sending went and does not
        // depend on the reload that follows.
        co_await qsign->start(meetingId, mediaId, title);
        sent = true;
    } catch (...) {
        sent = false;
    }
    if (!self || !_isOpen())
        co_return;
    if (sent) {
        _showMessage(u"Sent for Nafath signing."_s);
        // _sending stays true through the reload, so the Send buttons in the list it draws are
        // still disabled; the last _render() enables them.
        co_await _load();
    } else {
        _showMessage(u"Could not send for signing."_s);
    }
    if (!self || !_isOpen())
        co_return;
    _sending = false;
    _render();
}

// An empty address ends quietly. A refused address, an absent launcher, an exception and a
// launcher answering false all leave opened false and lead to the same message.
QCoro::Task<> QualifiedSigningSheet::_open(QString signingUrl)
{
    if (signingUrl.isEmpty())
        co_return;
    const QPointer<QualifiedSigningSheet> self(this);
    bool opened = false;
    if (const std::optional<QUrl> address = qsign::signingPageAddress(signingUrl, _apiBase)) {
        try {
            if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>())
                opened = co_await launcher->launchUrl(*address);
        } catch (...) {
            opened = false;
        }
    }
    if (!opened && self && _isOpen())
        _showMessage(u"Could not open the signing page."_s);
}

// The message goes through a global messenger, not a child of the sheet. This method does not
// check whether the sheet is still open; its callers do that first.
void QualifiedSigningSheet::_showMessage(const QString& englishText) const
{
    rootScaffoldMessengerKey.showMessage(L10n::t(englishText));
}

// Picks one of three bodies and swaps it in: the spinner while loading, the empty view when there
// is neither envelope nor document, else the sections. Two documents without an envelope give only
// "Send for signing" with two rows.
void QualifiedSigningSheet::_render()
{
    // Disabled while loading, so a click cannot start a second _load() beside the running one.
    _refresh->setEnabled(!_loading);
    QWidget* next = nullptr;
    if (_loading) {
        next = centredHolder(new ProgressSpinner);
        next->setObjectName(u"qsignLoading"_s);
        next->setMinimumHeight(Size::loadingArea);
    } else if (!_envelope && _documents.isEmpty()) {
        next = _emptyView();
    } else {
        auto* list = new QWidget;
        list->setObjectName(u"qsignSections"_s);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(Space::md);
        if (!_documents.isEmpty()) {
            rows->addWidget(sectionLabel(u"Send for signing"_s, list));
            for (const QsignSendDoc& doc : std::as_const(_documents))
                rows->addWidget(_sendRow(doc, list));
        }
        if (_envelope) {
            // The extra gap separates the two sections and is left out when this one comes first.
            if (!_documents.isEmpty())
                rows->addSpacing(Space::md);
            rows->addWidget(sectionLabel(u"In progress"_s, list));
            if (!_envelope->documentName.isEmpty()) {
                QWidget* row = card(u"qsignDocumentRow"_s, list);
                QHBoxLayout* line = rowLayout(row);
                line->addWidget(new AppIconView(
                    AppIcon::description, IconSize::toolbar, [] { return KitPalette::current().primary; },
                    row));
                KitText* name = bold(_envelope->documentName, row, FontSize::body);
                name->setMaxLines(1);
                line->addWidget(name, 1);
                line->addWidget(statusPill(_envelope->status, row));
                rows->addWidget(row);
            }
            for (const QsignRecipient& r : std::as_const(_envelope->recipients))
                rows->addWidget(_recipientRow(r, list));
        }
        rows->addStretch(1);
        auto* scroll = new KitScrollArea;
        scroll->setContent(list);
        next = scroll;
    }
    if (_body) {
        // Out of the layout at once; deleted from the event loop, as this may run inside its own button.
        _body->hide();
        _bodyHolder->removeWidget(_body);
        _body->deleteLater();
    }
    _body = next;
    // The body was built without a parent and would open as a window of its own if shown like
    // that. setParent() also leaves a widget hidden, hence the show() at the end.
    _body->setParent(this);
    _bodyHolder->addWidget(_body);
    _body->show();
}

QWidget* QualifiedSigningSheet::_emptyView()
{
    auto* view = new QWidget;
    view->setObjectName(u"qsignEmpty"_s);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(Space::xl, Space::xxxl, Space::xl, Space::xxxl);
    column->setSpacing(Space::md);
    column->addWidget(
        new AppIconView(
            AppIcon::schedule, IconSize::statusSignSmall, [] { return KitPalette::current().muted; }, view),
        0, Qt::AlignHCenter);
    KitText* line = bold(L10n::t(u"No Nafath signing in progress"_s), view, FontSize::bodyLarge);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    KitText* hint = muted(L10n::t(u"An organiser starts qualified signing from the meeting document. Signers "
                                  u"then verify with Nafath here."_s),
                          view);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    return view;
}

QWidget* QualifiedSigningSheet::_sendRow(const QsignSendDoc& doc, QWidget* parent)
{
    QWidget* row = card(u"qsignSendRow"_s, parent);
    QHBoxLayout* line = rowLayout(row);
    line->addWidget(new AppIconView(
        AppIcon::description, IconSize::large, [] { return QColor::fromRgba(KitPalette::kRed); }, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* count =
        bold(QString::number(doc.count) + u' ' + L10n::t(doc.count == 1 ? u"signature"_s : u"signatures"_s),
             row, FontSize::body);
    count->setObjectName(u"qsignSendCount"_s);
    texts->addWidget(count);
    if (!doc.signers.isEmpty()) {
        KitText* signers = muted(doc.signers, row, FontSize::caption);
        signers->setObjectName(u"qsignSendSigners"_s);
        signers->setMaxLines(1);
        texts->addWidget(signers);
    }
    line->addLayout(texts, 1);
    QPushButton* send = tonal(L10n::t(u"Send"_s), KitPalette::current().primary, row, AppIcon::send);
    send->setObjectName(u"qsignSend"_s);
    // _sending is read when the row is built, so a change shows only after _render(). It disables
    // the button in every row, not just the one pressed.
    send->setEnabled(!_sending);
    // Copied because doc refers to an element of _documents, which a reload replaces.
    const QString mediaId = doc.mediaId;
    connect(send, &QPushButton::clicked, this, [this, mediaId] { spawn(_send(mediaId)); });
    line->addWidget(send, 0, Qt::AlignVCenter);
    return row;
}

// Ends in either a Sign button or a status pill, never both. A signer who has neither signed nor
// declined but has no signing address gets the pill.
QWidget* QualifiedSigningSheet::_recipientRow(const QsignRecipient& recipient, QWidget* parent)
{
    QWidget* row = card(u"qsignRecipientRow"_s, parent);
    QHBoxLayout* line = rowLayout(row);
    const bool isSigned = recipient.isSigned();
    const QColor tone = QColor::fromRgba(isSigned ? KitPalette::kGreen : KitPalette::kDeepBlue);
    auto* avatar = new AppIconView(
        isSigned ? AppIcon::checkCircle : AppIcon::person, IconSize::largePlus, [tone] { return tone; }, row);
    avatar->setObjectName(isSigned ? u"qsignSignedAvatar"_s : u"qsignSignerAvatar"_s);
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* name = plain(recipient.name.isEmpty() ? recipient.email : recipient.name, row);
    name->setObjectName(u"qsignRecipientName"_s);
    name->setMaxLines(1);
    texts->addWidget(name);
    if (!recipient.nafathAssuranceLevel.isEmpty()) {
        KitText* level =
            muted(L10n::t(u"Nafath"_s) + u" · "_s + recipient.nafathAssuranceLevel, row, FontSize::caption);
        level->setObjectName(u"qsignAssurance"_s);
        texts->addWidget(level);
    }
    line->addLayout(texts, 1);
    if (!isSigned && !recipient.isDeclined() && !recipient.signingUrl.isEmpty()) {
        QPushButton* sign = tonal(L10n::t(u"Sign"_s), KitPalette::current().primary, row, AppIcon::link);
        sign->setObjectName(u"qsignSign"_s);
        const QString url = recipient.signingUrl;
        connect(sign, &QPushButton::clicked, this, [this, url] { spawn(_open(url)); });
        line->addWidget(sign, 0, Qt::AlignVCenter);
    } else {
        line->addWidget(statusPill(recipient.status, row), 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace quorvel
