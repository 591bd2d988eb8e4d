/*
 * Supplies the parts of the meeting page that concern its pack: reading and copies, offline
 * storage, the view-only notice, the seating plan and the update banner. Each card method builds a
 * new widget from the host's meeting or the section's own state. Seating and changes are loaded by
 * coroutines that store their result and emit changed, whereas the offline card watches a provider
 * and refills itself. checkForUpdate opens the changes dialog by itself at most once per section;
 * the banner can open it again, and choosing the update there runs _applyUpdate.
 */
#include "features/meetings/ui/meeting_detail_pack.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "domain/meetings_filters.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/ui/meeting_changes_sheet.h"
#include "features/meetings/ui/pack_download_menu.h"
#include "features/meetings/ui/pack_variant_screen.h"
#include "features/meetings/ui/seating_chart_view.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// Keeps the meeting's pack for offline reading. Arguments are built here, outside the awaited call:
// g++ 12 may destroy the temporaries of an awaited expression twice.
QCoro::Task<> keepOffline(std::shared_ptr<ReviewPackRepository> repository, MeetingInvitation m)
{
    // Stays empty when the meeting has no valid start, so the repository receives no date rather
    // than an invalid one.
    std::optional<QDateTime> date;
    if (const QDateTime start = m.firstStart(); start.isValid())
        date = start;
    const QString id = m.meetingId;
    const QString title = m.meetingTitle;
    co_await repository->downloadForOffline(id, date, title);
}

// The returned layout belongs to nobody until the caller adds it to another one. The caller also
// makes the title, and so decides its style and can keep a pointer to it for naming.
QHBoxLayout* iconTitle(AppIcon::Glyph glyph, QColor tone, KitText* title, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::md);
    // The icon asks a callback for its colour. This one returns the captured tone, so the colour
    // stays as it was when the row was built.
    row->addWidget(new AppIconView(
                       glyph, IconSize::action, [tone] { return tone; }, parent),
                   0, Qt::AlignVCenter);
    row->addWidget(title, 1);
    return row;
}

} // namespace

MeetingPackSections::MeetingPackSections(ProviderScope& scope, MeetingDetailHost& host, QString meetingId,
                                         std::optional<AdditionalAccessGrant> accessGrant, GuideKey reviewKey,
                                         GuideKey offlineKey, QWidget* context)
    : MeetingDetailSection(scope, host, std::move(meetingId), context)
    , _accessGrant(std::move(accessGrant))
    , _reviewKey(std::move(reviewKey))
    , _offlineKey(std::move(offlineKey))
{
}

// --- package card ----------------------------------------------------------------------------------------

QWidget* MeetingPackSections::packCard(QWidget* parent)
{
    // The reference is used only during the build; the handlers connected here do not capture it.
    const MeetingInvitation& m = _host.shownMeeting();
    QWidget* box = card(u"packSection"_s, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::lgPlus, Space::lgPlus, Space::lgPlus, Space::lgPlus);
    column->setSpacing(Space::mdPlus);
    column->addLayout(iconTitle(AppIcon::book, KitPalette::current().primary,
                                bold(L10n::t(u"Meeting package"_s), box), box));

    QPushButton* review =
        tonal(L10n::t(u"Review & annotate"_s), KitPalette::current().primary, box, AppIcon::book);
    review->setObjectName(u"reviewPackButton"_s);
    review->setMinimumHeight(Size::controlPlus);
    // Attached on every build, because each call makes a new button.
    _reviewKey.attach(review);
    connect(review, &QPushButton::clicked, this, &MeetingPackSections::_openReview);
    column->addWidget(review);

    // Copies are offered for a meeting that is published, reviewed, live or terminal. In any other
    // state the card holds the review button alone.
    const bool exportable = m.isPublished || m.isReviewed || m.isLive || meetingIsTerminal(m);
    if (exportable) {
        auto* copies = new QWidget(box);
        copies->setObjectName(u"packCopies"_s);
        auto* rows = new QVBoxLayout(copies);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(Space::md);
        rows->addWidget(bold(L10n::t(u"Open a copy"_s), copies, FontSize::captionLarge));
        for (PackVariant variant : allPackVariants())
            rows->addWidget(_packRow(variant, copies));
        column->addWidget(copies);
        // The rows are built whatever the flag says, and the flag only shows or hides them, so a
        // change while the page is open takes effect without a rebuild.
        _scope.watch(copies, mobileFeatureProvider(u"meetings.packExport"_s),
                     [copies](bool on) { copies->setVisible(on); });
    }
    return box;
}

QWidget* MeetingPackSections::_packRow(PackVariant variant, QWidget* parent)
{
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::mdPlus);
    line->addWidget(
        new AppIconView(
            packVariantGlyph(variant), IconSize::action, [] { return KitPalette::current().primary; }, inner),
        0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(colored(packVariantLabel(variant), KitPalette::current().title, inner, QFont::DemiBold));
    texts->addWidget(muted(packVariantHint(variant), inner, FontSize::caption));
    line->addLayout(texts, 1);
    line->addWidget(
        new AppIconView(
            AppIcon::chevronForward, IconSize::medium, [] { return KitPalette::current().muted; }, inner),
        0, Qt::AlignVCenter);
    // Id and title are copied into the click handler, so the row opens the meeting it was drawn
    // for even if the host shows different data by then.
    const QString id = _host.shownMeeting().meetingId;
    const QString title = _host.shownMeeting().meetingTitle;
    auto* row = new AppListCard(
        inner, [this, id, title, variant] { openPackVariant(_scope, _context, id, title, variant); },
        {12, 10, 12, 10}, {0, 0, 0, 0}, parent);
    row->setObjectName(u"packCopyRow"_s);
    // The copy rows share one object name; this property tells them apart.
    row->setProperty("variant", packVariantWord(variant));
    return row;
}

// Opens the pack in the reader as a page of its own. The reader is built before a place for it has
// been found, so each path after that has to hand it to a navigator or delete it.
void MeetingPackSections::_openReview()
{
    const MeetingInvitation& m = _host.shownMeeting();
    // The parameters are settled at the moment of the click: a links flag that changes later
    // reaches the next reader, not this one. A terminal meeting sets preferFinal.
    QWidget* reader = screenRegistry().build(
        _scope, ReviewPackParams{.meetingId = m.meetingId,
                                 .title = m.meetingTitle,
                                 .sessionDayId = {},
                                 .canAnnotate = true,
                                 .linksEnabled = _scope.read(mobileFeatureProvider(u"pack.pdfLinks"_s)),
                                 .preferFinal = meetingIsTerminal(m)});
    // The registry can return no screen, and the click then does nothing.
    if (!reader)
        return;
    // A full page over the home shell; where there is no root navigator, over this page.
    if (RouterView* root = rootNavigatorKey.currentState())
        root->push(reader);
    else if (PageNavigator* navigator = _context ? PageNavigator::of(_context) : nullptr)
        navigator->push(reader);
    else
        delete reader;
}

// --- offline copy ----------------------------------------------------------------------------------------

QWidget* MeetingPackSections::offlineCard(QWidget* parent)
{
    QWidget* box = tintedBox(u"offlineCard"_s, KitPalette::current().primary, parent);
    // The layout installs itself on box through its parent argument. _showOffline gets it back
    // with card->layout(), so it has to exist before the watch below delivers a value.
    new QVBoxLayout(box);
    _offlineKey.attach(box);
    // This key pairs the meeting id with a default string. _downloadOffline, _removeOffline and
    // _applyUpdate invalidate the provider with a pair built the same way; a different one would
    // leave this card showing an old count.
    _scope.watch(box, meetingDownloadedProvider({_host.shownMeeting().meetingId, QString()}),
                 [this, box](const AsyncValue<int>& downloaded) { _showOffline(box, downloaded); });
    return box;
}

// Empties the card and fills it again for each value of the provider. All content goes into one
// body widget, so the next call has a single widget to remove.
void MeetingPackSections::_showOffline(QWidget* card, const AsyncValue<int>& downloaded)
{
    auto* column = qobject_cast<QVBoxLayout*>(card->layout());
    // takeAt hands the item over, which is why it is deleted here; deleting it does not delete its
    // widget. The widget goes through deleteLater, since one of its own buttons may still be
    // handling the click that led to this refill.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto* body = new QWidget(card);
    body->setObjectName(u"offlineCardBody"_s);
    column->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    column->addWidget(body);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Space::mdPlus);

    // Loading and failure read as "not downloaded".
    const int count = downloaded.hasValue() && !downloaded.hasError() ? downloaded.value() : 0;
    // A count of 0 and a missing value look the same from here on. A count of 3 gives "Offline
    // copy ready (3)".
    const bool ready = count > 0;
    // Without a grant nothing restricts offline use; with one, its allowOffline decides.
    const bool allowed = !_accessGrant || _accessGrant->allowOffline;
    KitText* state = ready ? colored(L10n::f(u"Offline copy ready ({0})"_s, {count}),
                                     QColor::fromRgba(KitPalette::kGreen), body)
                           : bold(L10n::t(u"Offline copy not downloaded"_s), body, FontSize::body);
    state->setObjectName(u"offlineState"_s);
    rows->addLayout(iconTitle(ready ? AppIcon::cloudDone : AppIcon::download,
                              ready ? QColor::fromRgba(KitPalette::kGreen) : KitPalette::current().muted,
                              state, body));
    // The return inside comes before any button is made, so a refused user sees the state and the
    // reason, with neither download nor removal on offer.
    if (!allowed) {
        KitText* refusal =
            muted(L10n::t(u"Offline access isn’t granted for this meeting. Ask the organiser to "
                          u"enable Allow Offline."_s),
                  body, FontSize::captionLarge);
        refusal->setObjectName(u"offlineRefusal"_s);
        rows->addWidget(refusal);
        return;
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    // Downloading and updating are the same action; only label and icon depend on whether a copy
    // exists.
    QPushButton* download =
        tonal(ready ? L10n::t(u"Update offline copy"_s) : L10n::t(u"Download for offline"_s),
              KitPalette::current().primary, body, ready ? AppIcon::refresh : AppIcon::download);
    download->setObjectName(u"offlineDownloadButton"_s);
    connect(download, &QPushButton::clicked, this, [this] { spawn(_downloadOffline()); });
    buttons->addWidget(obeysBusy(download), 1);
    if (ready) {
        QPushButton* remove = KitButton::outlined(L10n::t(u"Remove"_s), body);
        remove->setObjectName(u"offlineRemoveButton"_s);
        setGlyph(remove, AppIcon::deleteOutline, [] { return KitPalette::current().primary; });
        connect(remove, &QPushButton::clicked, this, [this] { spawn(_removeOffline()); });
        buttons->addWidget(obeysBusy(remove));
    }
    rows->addLayout(buttons);
}

// Stores the pack for offline use. The card is brought up to date by invalidating its provider, so
// changed is not emitted here.
QCoro::Task<> MeetingPackSections::_downloadOffline()
{
    const QPointer<MeetingPackSections> self(this);
    // Stands in for _scope after the wait, when the section and its members may be gone.
    const ProviderScope::Weak scope = _scope.weak();
    // A copy rather than a reference, because the host may show another version of the meeting
    // before the download ends.
    const MeetingInvitation m = _host.shownMeeting();
    _host.setBusy(true);
    std::optional<QString> failure;
    const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
    try {
        co_await keepOffline(repository, m);
        // Done before self is tested, so a download that ends after the page was left still
        // refreshes what other pages read. If the download throws, both invalidations are skipped.
        scope.invalidate(meetingDownloadedProvider({m.meetingId, QString()}));
        scope.invalidate(downloadedMeetingsProvider);
    } catch (...) {
        failure = L10n::f(u"Download failed: {0}"_s, {userErrorMessage(std::current_exception())});
    }
    if (!self)
        co_return;
    // No failure text means success, so the success message is the fallback.
    showMessage(failure.value_or(L10n::t(u"Meeting saved for offline use"_s)));
    _host.setBusy(false);
}

// Deletes the stored copy and then invalidates the same two providers as a download does. If the
// deletion throws, neither the invalidation nor the message is reached.
QCoro::Task<> MeetingPackSections::_removeOffline()
{
    const QPointer<MeetingPackSections> self(this);
    const ProviderScope::Weak scope = _scope.weak();
    const QString id = _host.shownMeeting().meetingId;
    const std::shared_ptr<OfflineStore> store = _scope.read(offlineStoreProvider);
    // A named local for the reason given at keepOffline. The optional does hold a value, a
    // default-constructed string, which differs from an empty optional.
    const std::optional<QString> sessionKey = QString();
    // A failure here is not the page's to show: it goes to the handler of unexpected errors.
    co_await store->deleteMeetingDownload(id, sessionKey);
    scope.invalidate(meetingDownloadedProvider({id, QString()}));
    scope.invalidate(downloadedMeetingsProvider);
    if (self)
        showMessage(L10n::t(u"Offline copy removed"_s));
}

// --- view-only box -----------------------------------------------------------------------------------------

QWidget* MeetingPackSections::accessOnlyBox(QWidget* parent)
{
    // The box explains the restriction in words; it disables nothing by itself.
    QWidget* box = tintedBox(u"accessOnlySection"_s, QColor::fromRgba(KitPalette::kAmberDeep), parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    column->setSpacing(Space::sm);
    column->addWidget(colored(L10n::t(u"View-only access"_s), QColor::fromRgba(KitPalette::kAmberDeep), box,
                              QFont::Bold, FontSize::bodyLarge));
    column->addWidget(
        plain(L10n::t(u"You have additional (view-only) access. You can review this meeting but "
                      u"cannot RSVP, delegate, vote, or join live."_s),
              box, FontSize::label));
    QStringList rights;
    // View is listed even without a grant, while each of the other rights needs a grant that names
    // it. No grant therefore reads "Granted: View", and one with view and offline reads "Granted:
    // View · Offline".
    if (!_accessGrant || _accessGrant->canView)
        rights.append(L10n::t(u"View"_s));
    if (_accessGrant && _accessGrant->canDownload)
        rights.append(L10n::t(u"Download"_s));
    if (_accessGrant && _accessGrant->canAnnotate)
        rights.append(L10n::t(u"Annotate"_s));
    if (_accessGrant && _accessGrant->canComment)
        rights.append(L10n::t(u"Comment"_s));
    if (_accessGrant && _accessGrant->allowOffline)
        rights.append(L10n::t(u"Offline"_s));
    // The list is empty only for a grant with all five rights off, and the line is then left out.
    if (!rights.isEmpty()) {
        KitText* granted = muted(L10n::f(u"Granted: {0}"_s, {rights.join(u" · "_s)}), box, FontSize::caption);
        granted->setObjectName(u"grantedRights"_s);
        column->addWidget(granted);
    }
    return box;
}

// --- seat ----------------------------------------------------------------------------------------------

QWidget* MeetingPackSections::seatingCard(QWidget* parent)
{
    // Null until loadSeating has stored a plan, so the page gets no empty card; the caller has to
    // test the result.
    if (!_seating)
        return nullptr;
    QWidget* box = card(u"seatingCard"_s, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::lgPlus, Space::lgPlus, Space::lgPlus, Space::lgPlus);
    column->addWidget(new SeatingChartView(*_seating, box));
    return box;
}

// Fetches the plan that seatingCard draws. A failed fetch ends without a message and leaves any
// earlier plan in place.
QCoro::Task<> MeetingPackSections::loadSeating()
{
    const QPointer<MeetingPackSections> self(this);
    const std::shared_ptr<SeatingRepository> repository = _scope.read(seatingRepositoryProvider);
    // Copied into the coroutine, so the id stays valid during the request even if the section is
    // deleted.
    const QString id = _meetingId;
    std::optional<MeetingSeating> plan;
    try {
        plan = co_await repository->fetch(id);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    _seating = std::move(plan);
    if (_seating)
        Q_EMIT changed();
}

// --- pack update -----------------------------------------------------------------------------------------

QWidget* MeetingPackSections::updateBanner(QWidget* parent)
{
    // Null when the last check found nothing and after _applyUpdate has cleared the changes.
    if (!_changes.hasChanges())
        return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(u"updateBanner"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector limits the rule to this box and depends on the object name set above. Without
    // it, the border and background would also apply to the child widgets.
    box->setStyleSheet(u"#updateBanner { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
        KitPalette::tint(QColor::fromRgba(KitPalette::kOchre), 0.10).name(QColor::HexArgb),
        KitPalette::tint(QColor::fromRgba(KitPalette::kOchre), 0.45).name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    line->setSpacing(Space::mdPlus);
    line->addWidget(
        new AppIconView(
            AppIcon::sync, IconSize::toolbar, [] { return QColor::fromRgba(KitPalette::kOchre); }, box),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(bold(L10n::t(u"A new meeting package is available"_s), box, FontSize::body));
    // Counts the same way as the summary in the changes sheet, with a separate sentence for a
    // single item.
    const int items = _changes.itemCount();
    KitText* detail =
        muted(items == 1 ? L10n::t(u"The organiser updated this meeting since you last viewed it."_s)
                         : L10n::f(u"{0} updates since you last viewed this meeting."_s, {items}),
              box, FontSize::captionLarge);
    detail->setObjectName(u"updateBannerLine"_s);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    QPushButton* review = tonedFilled(L10n::t(u"Review"_s), QColor::fromRgba(KitPalette::kOchre), box);
    review->setObjectName(u"updateReviewButton"_s);
    // Opens the dialog on request whatever _changesSheetShown says; that flag limits only the
    // automatic opening.
    connect(review, &QPushButton::clicked, this, [this] { spawn(_openChangesDialog()); });
    line->addWidget(obeysBusy(review), 0, Qt::AlignVCenter);
    return box;
}

// Works out the changes and drives both the banner and the dialog from them. It can be called
// repeatedly: each result replaces the one before.
QCoro::Task<> MeetingPackSections::checkForUpdate()
{
    const QPointer<MeetingPackSections> self(this);
    const QString id = _meetingId;
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const std::shared_ptr<PackVersionStore> versions = _scope.read(packVersionStoreProvider);
    MeetingChanges changes;
    try {
        changes = co_await computeMeetingChanges(id, repository, versions);
    } catch (...) {
        // The check fails silently; the page keeps what it shows.
        co_return;
    }
    if (!self)
        co_return;
    // Worked out before the assignment, since it needs the old value too. Changes that have
    // disappeared also call for a redraw, to take the banner away; only a check that finds nothing
    // after nothing stays quiet.
    const bool redraw = changes.hasChanges() || _changes.hasChanges();
    _changes = std::move(changes);
    if (redraw)
        Q_EMIT changed();
    if (_changes.hasChanges() && !_changesSheetShown) {
        // Set before the dialog starts, so another check that ends while it is open does not open
        // a second one. It is not cleared after "Later", which leaves the banner as the way back.
        _changesSheetShown = true;
        spawn(_openChangesDialog());
    }
}

QCoro::Task<> MeetingPackSections::_openChangesDialog()
{
    // The changes can be cleared between the drawing of the banner and the click on its button;
    // there is then nothing to list.
    if (!_changes.hasChanges())
        co_return;
    const QPointer<MeetingPackSections> self(this);
    // The dialog takes the changes by value, so a check that ends while it is open does not alter
    // what it was given.
    const std::optional<MeetingChangesAction> action = co_await showMeetingChangesDialog(_context, _changes);
    // "Later" and a dismissal both fall through here and leave _changes as it is, so the banner
    // stays.
    if (self && action == MeetingChangesAction::update)
        co_await _applyUpdate();
}

// Renews the offline copy where there is one and then records the pack and attachment versions.
// The download comes first because an exception from it skips the records, so an update that
// failed is not noted as taken.
QCoro::Task<> MeetingPackSections::_applyUpdate()
{
    const QPointer<MeetingPackSections> self(this);
    const ProviderScope::Weak scope = _scope.weak();
    const MeetingInvitation m = _host.shownMeeting();
    // Copied because a check that ends during the download may replace _changes; the versions
    // recorded below are those held when the update began.
    const MeetingChanges changes = _changes;
    const std::shared_ptr<PackVersionStore> store = _scope.read(packVersionStoreProvider);
    const AsyncValue<int> downloaded = _scope.read(meetingDownloadedProvider({m.meetingId, QString()}));
    // Without a value the count is 0 and no download follows, so an update does not create an
    // offline copy where none is known.
    const int count = downloaded.hasValue() ? downloaded.value() : 0;
    const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
    _host.setBusy(true);
    std::optional<QString> failure;
    try {
        if (count > 0) {
            co_await keepOffline(repository, m);
            scope.invalidate(meetingDownloadedProvider({m.meetingId, QString()}));
            scope.invalidate(downloadedMeetingsProvider);
        }
        // A server version below 1 is not recorded, and both stored versions stay as they are.
        if (changes.serverVersion > 0) {
            store->setCached(m.meetingId, changes.serverVersion);
            store->setAcknowledged(m.meetingId, changes.serverVersion);
        }
        // The map is read, extended and written back whole, so attachments without a change keep
        // their entries. With {a: 1, b: 4} and a change of a to version 2, {a: 2, b: 4} is stored.
        QMap<QString, qint64> seen = store->seenAttachments(m.meetingId);
        for (const MeetingAttachmentChange& change : changes.attachments)
            seen.insert(change.mediaId, change.version);
        store->setSeenAttachments(m.meetingId, seen);
    } catch (...) {
        failure = L10n::f(u"Update failed: {0}"_s, {userErrorMessage(std::current_exception())});
    }
    // The records are already written at this point, so leaving the page during the download loses
    // only the message and the redraw.
    if (!self)
        co_return;
    if (!failure) {
        // Cleared only after success, and before changed is emitted, so the redraw finds no
        // changes and drops the banner. After a failure the banner stays and the update can be
        // tried again.
        _changes = MeetingChanges{};
        Q_EMIT changed();
    }
    showMessage(failure.value_or(L10n::t(u"Meeting package updated to the latest version."_s)));
    _host.setBusy(false);
}

} // namespace quorvel
