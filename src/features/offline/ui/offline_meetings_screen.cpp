/*
 * Lists the meetings kept for offline reading, with their total size, and lets the user open or
 * remove one. The watch on the downloads provider drives the page: _show turns each state into a
 * fresh body widget and puts it in place of the last. Removing a meeting does not touch the tiles;
 * it deletes the download from the store and invalidates the provider, so the new list arrives by
 * the same path. Opening one pushes the review pack screen.
 */
#include "features/offline/ui/offline_meetings_screen.h"

#include "core/guide/guide_button.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/offline/offline_texts.h"
#include "features/reviewpack/review_pack_params.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Handed to the guide button as a function, so the texts are translated when it is called and not
// when the screen is built.
QList<GuideStep> guideSteps()
{
    return {
        GuideStep{
            .title = L10n::t(u"Offline meetings"_s),
            .body = L10n::t(u"Meetings you downloaded for offline reading. Open one to read its pack with no "
                            "connection, see its size, or remove it."_s),
            .targetKey = std::nullopt,
            .icon = AppIcon::download},
        GuideStep{.title = L10n::t(u"Stay in sync"_s),
                  .body =
                      L10n::t(u"Notes and annotations you make offline sync automatically the next time you "
                              "reconnect."_s),
                  .targetKey = std::nullopt,
                  .icon = AppIcon::sync},
    };
}

// Stands in for an empty title on the tile; open() passes the stored title on unchanged.
QString titleOf(const OfflineMeetingDownload& download)
{
    return download.title.isEmpty() ? L10n::t(u"Meeting"_s) : download.title;
}

} // namespace

OfflineMeetingsScreen::OfflineMeetingsScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"offlineMeetingsScreen"_s);
    auto* content = new QWidget;
    // Kept as a member because _show swaps the body inside it, while the scaffold around it stays.
    _holder = new QVBoxLayout(content);
    _holder->setContentsMargins(0, 0, 0, 0);
    auto* guide = new GuideButton(&guideSteps);
    auto* page = new PageScaffold(L10n::t(u"Offline meetings"_s), content, {guide}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    // Comes last, as _show needs `_holder` to be in place.
    scope.watch(this, downloadedMeetingsProvider, &OfflineMeetingsScreen::_show);
}

// The value is tested first, then the error; with neither, the load is still running. An empty
// list is a loaded value, so it gets its own hint and not the spinner.
void OfflineMeetingsScreen::_show(const AsyncValue<QList<OfflineMeetingDownload>>& downloads)
{
    QWidget* next = nullptr;
    if (const QList<OfflineMeetingDownload>* loaded = downloads.valueOrNull()) {
        if (loaded->isEmpty()) {
            auto* empty = new QWidget;
            auto* column = new QVBoxLayout(empty);
            // Together with the stretch after the hint, this centres the two vertically.
            column->addStretch(1);
            column->addWidget(new EmptyState(AppIcon::download, L10n::t(u"No meetings downloaded"_s)));
            auto* hint =
                new KitText(L10n::t(u"Open a meeting and tap “Download for offline” to read its pack "
                                    "without a connection."_s),
                            TextStyle::label, KitPalette::currentMuted);
            hint->setAlignment(Qt::AlignHCenter);
            column->addWidget(hint);
            column->addStretch(1);
            next = empty;
            next->setObjectName(u"offlineMeetingsEmpty"_s);
        } else {
            next = _list(*loaded);
        }
    } else if (downloads.error()) {
        auto* text = new KitText(L10n::t(u"Could not load offline meetings"_s), TextStyle::body,
                                 KitPalette::currentMuted);
        next = centredHolder(text);
        next->setObjectName(u"offlineMeetingsError"_s);
    } else {
        next = centredHolder(new ProgressSpinner);
        next->setObjectName(u"offlineMeetingsLoading"_s);
    }
    // Null on the first call alone; from then on there is an earlier body to take away.
    if (_body) {
        // Out of the layout at once; deleted from the event loop, as this may run inside its own button.
        _body->hide();
        _body->deleteLater();
    }
    _body = next;
    _holder->addWidget(_body, 1);
}

QWidget* OfflineMeetingsScreen::_list(const QList<OfflineMeetingDownload>& downloads)
{
    auto* page = new CenteredColumn(kMaxWidth, QMargins(Space::xxl, Space::xl, Space::xxl, Space::xl));
    // Bytes are added up first and formatted once, so the rounding of single sizes does not pile
    // up: 1048576 and 524288 bytes give "2 meetings · 1.5 MB". The 64-bit sum leaves room for
    // totals beyond 2 GB.
    qint64 total = 0;
    for (const OfflineMeetingDownload& download : downloads)
        total += download.totalBytes;
    auto* summary = new QHBoxLayout;
    summary->setSpacing(Space::md);
    summary->addWidget(
        new AppIconView(AppIcon::folder, IconSize::medium, KitPalette::currentMuted, page->host()));
    auto* summaryText =
        new KitText(L10n::f(u"{0} meetings · {1}"_s, {downloads.size(), offlineSizeText(total)}),
                    TextStyle::labelSemibold, KitPalette::currentMuted, page->host());
    summaryText->setObjectName(u"offlineMeetingsSummary"_s);
    summary->addWidget(summaryText, 1);
    page->column()->addLayout(summary);
    for (const OfflineMeetingDownload& download : downloads)
        page->column()->addWidget(_tile(download));
    // Keeps a short list at the top of the page.
    page->column()->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"offlineMeetingsList"_s);
    scroll->setContent(page);
    return scroll;
}

// The card as a whole opens the meeting, and the button inside it removes the download.
QWidget* OfflineMeetingsScreen::_tile(const OfflineMeetingDownload& download)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(
        AppIcon::checkCircle, IconSize::large, [] { return QColor(offline_colors::kSynced); }, content));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* title = new KitText(
        titleOf(download), TextStyle::bodyLargeSemibold, [] { return KitPalette::current().title; }, content);
    title->setObjectName(u"offlineMeetingTitle"_s);
    title->setMaxLines(1);
    texts->addWidget(title);
    // Built as parts because the date is optional: without one the line reads "3 docs · 1.5 MB",
    // with no stray separator in front.
    QStringList parts;
    // Converted to local time before the day is taken, since the two can differ: 23:30 UTC is
    // already the next day at UTC+2. The month names stay English in every interface language.
    if (download.meetingDateUtc)
        parts << QLocale(QLocale::English, QLocale::UnitedStates)
                     .toString(download.meetingDateUtc->toLocalTime().date(), u"d MMM yyyy"_s);
    parts << L10n::f(u"{0} docs"_s, {download.documentCount}) << offlineSizeText(download.totalBytes);
    auto* subtitle = new KitText(ComposedText::join(parts, u" · "_s), TextStyle::caption,
                                 KitPalette::currentMuted, content);
    subtitle->setObjectName(u"offlineMeetingSubtitle"_s);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* removeButton = new KitIconButton(content);
    removeButton->setObjectName(u"offlineMeetingRemove"_s);
    removeButton->setIcon(AppIcon::icon(AppIcon::deleteOutline, [] { return KitPalette::current().muted; }));
    removeButton->setToolTip(L10n::t(u"Remove"_s));
    removeButton->setAccessibleName(L10n::t(u"Remove"_s));
    // The download is captured by value, because the list it comes from can be replaced while the
    // tile is still on screen. The card's handler below does the same.
    connect(removeButton, &QAbstractButton::clicked, this, [this, download] { spawn(remove(download)); });
    row->addWidget(removeButton);
    auto* card = new AppListCard(content, [this, download] { open(download); });
    card->setObjectName(u"offlineMeetingTile"_s);
    // The tiles share one object name, so this property tells which meeting a tile stands for.
    card->setProperty("meetingId", download.meetingId);
    return card;
}

// Takes its argument by value: the coroutine goes on after the click handler has returned, and a
// reference could then point to a download that no longer exists.
QCoro::Task<> OfflineMeetingsScreen::remove(OfflineMeetingDownload download)
{
    // The screen may be closed while the store deletes; the guard is tested before `_scope` is
    // read through `this` again.
    const QPointer<OfflineMeetingsScreen> self(this);
    // The download's own session key goes with the meeting id, so the store is told which
    // session's copy to delete.
    co_await _scope.read(offlineStoreProvider)
        ->deleteMeetingDownload(download.meetingId, std::optional<QString>(download.sessionKey));
    // Makes the watched provider load again, and _show then builds the list without the removed
    // meeting.
    if (self)
        _scope.invalidate(downloadedMeetingsProvider);
}

void OfflineMeetingsScreen::open(const OfflineMeetingDownload& download)
{
    // Without a connection the reader falls back to the copy kept on this computer.
    screenRegistry().push(this, _scope,
                          ReviewPackParams{.meetingId = download.meetingId,
                                           .title = download.title,
                                           .sessionDayId = {},
                                           .canAnnotate = true,
                                           .linksEnabled = true,
                                           .preferFinal = false});
}

} // namespace quorvel
