/*
 * Lists a meeting's versioned attachments as expandable tiles and opens a chosen version of a
 * file. A stack switches between a spinner, an empty text and the scrolling list once the
 * attachments have been fetched. Version histories are fetched lazily: a tile asks for its own
 * when it comes near the viewport, whether or not it is expanded. The requests are cached by media
 * id for the life of the screen, so tiles with the same id share one. The id of the version being
 * opened both blocks a second download and decides which row shows a spinner.
 */
#include "features/meetings/ui/document_versions_screen.h"

#include "core/errors/app_exception.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "features/meetings/meetings_providers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// Used by the badge and the "Current" pill alike, so that both mark the current version in the
// same colour. It is fixed and does not follow the palette.
const QColor kCurrentBlue = QColor::fromRgb(0x0A, 0x7F, 0xB0);

// A row that responds to a tap: its children are laid out on it, a light tint shows under the pointer.
class RowButton : public QAbstractButton {
public:
    RowButton(const QString& name, QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    // The row is as large as the layout of its children asks for; before a layout is set, the size
    // is invalid and gives no hint.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Only the hover tint is painted here, since the children draw themselves on top. Without the
    // pointer over the row nothing is drawn.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), KitPalette::tint(KitPalette::current().primary, 0.06));
    }
    // The tint depends on underMouse, which is read only while painting, so entering and leaving
    // must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The round "v{N}" badge: blue with white text for the current version, grey for the others.
class VersionBadge : public QWidget {
public:
    VersionBadge(qint64 number, bool current, QWidget* parent)
        : QWidget(parent)
        , _text(u"v"_s + QString::number(number))
        , _current(current)
    {
        setObjectName(u"versionBadge"_s);
        setFixedSize(Size::badge, Size::badge);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_current ? kCurrentBlue : KitPalette::tint(KitPalette::current().muted, 0.25));
        // The circle is drawn one pixel inside the widget on each side, which keeps its smoothed
        // edge from being cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(FontSize::caption);
        p.setFont(font);
        p.setPen(_current ? QColor(Qt::white) : KitPalette::current().title);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    bool _current;
};

// Deletes the widgets held directly by the layout, together with their items. Widgets inside a
// nested layout would not be reached; the history holder needs no more, as each of its entries is
// one widget.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

} // namespace

// The versions and the done flag are set before the signal, because the connected tiles read both
// as soon as it arrives.
void VersionHistoryRequest::finish(QList<AttachmentVersion> versions)
{
    _done = true;
    _versions = std::move(versions);
    Q_EMIT finished();
}

DocumentVersionsScreen::DocumentVersionsScreen(ProviderScope& scope, QString meetingId, QWidget* parent)
    : PageScaffold(L10n::t(u"Document versions"_s), new QStackedWidget, {}, parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _repository(scope.read(meetingsRepositoryProvider))
{
    setObjectName(u"documentVersionsScreen"_s);
    // The cast relies on the stack that was handed to the base class above as the page's body.
    _stack = static_cast<QStackedWidget*>(body());
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize);
    spinner->setObjectName(u"versionsLoading"_s);
    // The order of the addWidget calls sets the page numbers that _showAttachments switches to: 0
    // is the spinner, 1 the empty text and 2 the list.
    _stack->addWidget(centredHolder(spinner));
    KitText* empty = muted(L10n::t(u"No versioned documents in this meeting."_s), nullptr);
    empty->setObjectName(u"versionsEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    _stack->addWidget(centredHolder(empty));
    _scroll = new KitScrollArea;
    _scroll->setObjectName(u"versionsList"_s);
    _stack->addWidget(_scroll);
    // A taller viewport can reveal tiles without any scrolling, so its resize and show events are
    // watched besides the scroll bar.
    _scroll->viewport()->installEventFilter(this);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DocumentVersionsScreen::_buildVisible);
    spawn(_loadAttachments());
}

// Gives local time in a fixed English form whatever the system's language: 14:05 UTC on 3 March,
// seen at UTC+2, reads "3 Mar" with its year and "16:05". An invalid time gives an empty string,
// which _versionTile uses to leave the time out.
QString DocumentVersionsScreen::_when(const QDateTime& uploadedOn)
{
    if (!uploadedOn.isValid())
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(uploadedOn.toLocalTime(), u"d MMM yyyy, HH:mm"_s);
}

QCoro::Task<> DocumentVersionsScreen::_loadAttachments()
{
    const QPointer<DocumentVersionsScreen> self(this);
    // The local copy keeps the repository alive across the await even if the screen, and its own
    // pointer with it, is destroyed meanwhile.
    const std::shared_ptr<MeetingsRepository> repository = _repository;
    QList<PackAttachmentVersion> attachments;
    try {
        attachments = co_await repository->attachmentVersions(_meetingId);
    } catch (...) {
        // Looks like a meeting without versioned documents.
    }
    if (self)
        _showAttachments(attachments);
}

// Builds the tiles without their histories and queues every one in _unbuilt. With no attachments
// it switches to the empty text and queues nothing.
void DocumentVersionsScreen::_showAttachments(const QList<PackAttachmentVersion>& attachments)
{
    if (attachments.isEmpty()) {
        _stack->setCurrentIndex(1);
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // Dividers go between tiles only, so three attachments get two.
        if (i > 0)
            column->addWidget(divider(content));
        QWidget* tile = _attachmentTile(attachments[i], content);
        column->addWidget(tile);
        _unbuilt.append({tile, attachments[i]});
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading over
    // the viewport.
    column->addStretch(1);
    _scroll->setContent(content);
    _stack->setCurrentIndex(2);
    // Once laid out, the rows in view are known.
    QTimer::singleShot(0, this, &DocumentVersionsScreen::_buildVisible);
}

// The check is put off to the next turn of the event loop, when the tiles have their new geometry.
// The event itself is passed on, never swallowed.
bool DocumentVersionsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, &DocumentVersionsScreen::_buildVisible);
    return PageScaffold::eventFilter(watched, event);
}

// Starts the history of every queued tile that is in view or within kBuildAhead pixels of it. It
// does nothing until the list has content, so scroll and resize events may call it at any time.
void DocumentVersionsScreen::_buildVisible()
{
    if (_unbuilt.isEmpty() || !_scroll->widget())
        return;
    // The scroll value and the tiles' geometry are both measured from the top of the content.
    // Scrolled to 1000 in a viewport 600 high, a margin of 200 would give the band from 800 to
    // 1800.
    const int top = _scroll->verticalScrollBar()->value() - kBuildAhead;
    const int bottom = _scroll->verticalScrollBar()->value() + _scroll->viewport()->height() + kBuildAhead;
    for (auto it = _unbuilt.begin(); it != _unbuilt.end();) {
        QWidget* tile = it->first;
        // An entry whose tile is null is dropped without asking for a history.
        if (!tile) {
            it = _unbuilt.erase(it);
            continue;
        }
        const QRect box = tile->geometry();
        // Any overlap with the band is enough: a tile counts even if only its last or first pixel
        // row lies within it.
        if (box.bottom() >= top && box.top() <= bottom) {
            auto* holder = tile->findChild<QWidget*>(u"historyHolder"_s);
            VersionHistoryRequest* request = _historyFor(it->second.mediaId);
            // With the holder as context, the connection ends when the holder is destroyed, so the
            // lambda never runs with a dead one.
            connect(request, &VersionHistoryRequest::finished, holder,
                    [this, holder, request] { _showHistory(holder, request); });
            // Drawing at once is needed as well as the connection: a cached request that is
            // already done will not signal again, while a pending one shows its spinner until it
            // does.
            _showHistory(holder, request);
            // Leaving the queue ensures that a tile is connected and filled from here only once,
            // however often the list is scrolled.
            it = _unbuilt.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the one request for this media id, starting it on first use. A finished request is
// returned too, including one whose fetch failed, so nothing is fetched twice while the screen
// lives.
VersionHistoryRequest* DocumentVersionsScreen::_historyFor(const QString& mediaId)
{
    if (VersionHistoryRequest* known = _history.value(mediaId))
        return known;
    auto* request = new VersionHistoryRequest;
    // The screen owns the request, so destroying the screen also clears the guarded pointer held
    // by _fetchHistory.
    request->setParent(this);
    // The request is stored before the fetch starts, so that a lookup made while the coroutine is
    // already running finds it.
    _history.insert(mediaId, request);
    _requestOrder.append(mediaId);
    spawn(_fetchHistory(mediaId, request));
    return request;
}

// The media id is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> DocumentVersionsScreen::_fetchHistory(QString mediaId, QPointer<VersionHistoryRequest> request)
{
    const std::shared_ptr<MeetingsRepository> repository = _repository;
    QList<AttachmentVersion> versions;
    try {
        versions = co_await repository->attachmentVersionHistory(_meetingId, mediaId);
    } catch (...) {
        // Stays cached as an empty history: "No version history." until the page is opened again.
    }
    // The request is a child of the screen, so a null pointer here means that nobody is left to
    // show the versions.
    if (request)
        request->finish(std::move(versions));
}

// Builds the clickable header and, below it, a hidden and still empty holder for the history.
// _buildVisible finds the holder by its object name, so the two names must stay the same.
QWidget* DocumentVersionsScreen::_attachmentTile(const PackAttachmentVersion& attachment, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(u"attachmentTile"_s);
    tile->setProperty("mediaId", attachment.mediaId);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The fallback serves both the visible title and the row's accessible name, while the icon is
    // chosen from the real file name, even an empty one.
    const QString title = attachment.fileName.isEmpty() ? L10n::t(u"Document"_s) : attachment.fileName;
    auto* header = new RowButton(title, tile);
    header->setObjectName(u"attachmentHeader"_s);
    header->setCheckable(true);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    line->setSpacing(Space::lg);
    line->addWidget(FileTypeIcon::forName(attachment.fileName, 36, header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* name = plain(title, header);
    name->setObjectName(u"attachmentTitle"_s);
    name->setMaxLines(1);
    texts->addWidget(name);
    KitText* current =
        muted(L10n::f(u"Current: v{0}"_s, {attachment.currentVersion}), header, FontSize::caption);
    current->setObjectName(u"attachmentSubtitle"_s);
    texts->addWidget(current);
    line->addLayout(texts, 1);
    auto* chevron = new AppIconView(
        AppIcon::expandMore, IconSize::toolbar, [] { return KitPalette::current().muted; }, header);
    line->addWidget(chevron, 0, Qt::AlignVCenter);

    auto* holder = new QWidget(tile);
    holder->setObjectName(u"historyHolder"_s);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(Space::xl, 0, Space::xl, Space::md);
    rows->setSpacing(0);
    // Hidden to match the header's unchecked start; from then on the toggled signal keeps both in
    // step. Expanding only reveals the holder and fetches nothing.
    holder->hide();
    column->addWidget(header);
    column->addWidget(holder);
    connect(header, &QAbstractButton::toggled, holder, &QWidget::setVisible);
    return tile;
}

// Can run twice for one holder, first with a pending request and then with the finished one, so it
// clears the earlier content before adding any.
void DocumentVersionsScreen::_showHistory(QWidget* holder, VersionHistoryRequest* request)
{
    QLayout* rows = holder->layout();
    clearLayout(rows);
    // This test must come before the one for an empty list: a pending request has no versions yet
    // either and would otherwise read as "No version history."
    if (!request->isDone()) {
        auto* spinner = new ProgressSpinner(20, holder);
        spinner->setObjectName(u"historyLoading"_s);
        rows->addWidget(spinner);
        rows->setAlignment(spinner, Qt::AlignHCenter);
        return;
    }
    if (request->versions().isEmpty()) {
        KitText* none = muted(L10n::t(u"No version history."_s), holder);
        none->setObjectName(u"historyEmpty"_s);
        rows->addWidget(none);
        return;
    }
    for (const AttachmentVersion& version : request->versions())
        rows->addWidget(_versionTile(version, holder));
}

// With an uploader's name, the name is the title and the time joins the change note below. Without
// one the time moves up into the title and is not repeated below. Version 3 with neither name nor
// time has an empty title and the accessible name "v3".
QWidget* DocumentVersionsScreen::_versionTile(const AttachmentVersion& version, QWidget* parent)
{
    const QString when = _when(version.uploadedOn);
    const bool named = !version.uploadedByName.isEmpty();
    const QString title = named ? version.uploadedByName : when;
    // The badge's "v{N}" leads the name, which the title alone may leave empty.
    const QString badge = u"v"_s + QString::number(version.versionNumber);
    auto* tile = new RowButton(title.isEmpty() ? badge : badge + u" · "_s + title, parent);
    tile->setObjectName(u"versionTile"_s);
    // _setOpening compares this property to find the row that should show the spinner.
    tile->setProperty("versionId", version.id);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
    line->setSpacing(Space::mdPlus);
    line->addWidget(new VersionBadge(version.versionNumber, version.isCurrent, tile), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(Space::sm);
    KitText* titleText = plain(title, tile, 13.5);
    titleText->setObjectName(u"versionTitle"_s);
    titleText->setMaxLines(1);
    titleLine->addWidget(titleText);
    if (version.isCurrent) {
        auto* pill = new AppPill(L10n::t(u"Current"_s), kCurrentBlue, {}, tile);
        pill->setObjectName(u"currentPill"_s);
        titleLine->addWidget(pill, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    QStringList parts;
    if (named && !when.isEmpty())
        parts.append(when);
    if (!version.changeNote.isEmpty())
        parts.append(version.changeNote);
    if (!parts.isEmpty()) {
        KitText* sub = muted(ComposedText::join(parts, u" · "_s), tile, FontSize::caption);
        sub->setObjectName(u"versionSubtitle"_s);
        sub->setMaxLines(2);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);

    auto* trailing = new QStackedWidget(tile);
    trailing->setObjectName(u"versionTrailing"_s);
    // The fixed size keeps the row from shifting when the icon, page 0, gives way to the spinner,
    // page 1.
    trailing->setFixedSize(IconSize::large, IconSize::large);
    trailing->addWidget(
        new AppIconView(AppIcon::link, IconSize::action, [] { return KitPalette::current().primary; }));
    trailing->addWidget(new ProgressSpinner(18));
    // A history can arrive while a file is being opened, so a new row takes its state from
    // _openingId instead of assuming the icon.
    trailing->setCurrentIndex(_openingId == version.id ? 1 : 0);
    line->addWidget(trailing, 0, Qt::AlignVCenter);
    // The version is captured by value, so a later click does not depend on the reference passed
    // in here.
    connect(tile, &QAbstractButton::clicked, this, [this, version] { spawn(_openVersion(version)); });
    return tile;
}

// Visits every version row on the screen, turning the matching one to its spinner and the others
// back to the icon. Without an id all rows return to the icon.
void DocumentVersionsScreen::_setOpening(const std::optional<QString>& versionId)
{
    _openingId = versionId;
    for (QWidget* tile : findChildren<QWidget*>(u"versionTile"_s)) {
        if (auto* trailing = tile->findChild<QStackedWidget*>(u"versionTrailing"_s))
            trailing->setCurrentIndex(versionId && tile->property("versionId").toString() == *versionId ? 1
                                                                                                        : 0);
    }
}

QCoro::Task<> DocumentVersionsScreen::_openVersion(AttachmentVersion version)
{
    // One at a time: a second tap while a file is on its way is dropped, not queued.
    if (_openingId)
        co_return;
    const QPointer<DocumentVersionsScreen> self(this);
    const std::shared_ptr<MeetingsRepository> repository = _repository;
    // Marked before the first await; otherwise a second tap during the download would still find
    // no version being opened and start another.
    _setOpening(version.id);
    std::optional<QString> failure;
    try {
        const QByteArray bytes =
            co_await repository->attachmentVersionFile(_meetingId, version.mediaId, version.id);
        // An empty answer is turned into an exception so that it takes the same path to a message
        // as a failed download, and no empty file is written.
        if (bytes.isEmpty())
            throw AppException(L10n::t(u"Empty file."_s));
        // A version without a file name is saved under its number: version 4 becomes
        // "document_v4", without an extension.
        const QString name = version.fileName.isEmpty()
                                 ? u"document_v"_s + QString::number(version.versionNumber)
                                 : version.fileName;
        co_await saveAndOpen(name, bytes);
    } catch (const RefusedFileOpenError& refused) {
        // A refusal brings its own message, which is shown as it is; other exceptions are first
        // translated by userErrorMessage.
        failure = refused.message();
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // If the screen has gone, the member access below would be invalid, so the coroutine ends here
    // and a failure is not reported.
    if (!self)
        co_return;
    if (failure)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not open this version: {0}"_s, {*failure}));
    // Reached after success and failure alike. Without this reset the check at the start would
    // drop every later tap.
    _setOpening(std::nullopt);
}

} // namespace quorvel
