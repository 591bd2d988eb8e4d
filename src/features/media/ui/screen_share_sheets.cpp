/*
 * Asks the user who may see a shared screen, and which screen or window to show. Each question has
 * a widget that holds the state and a coroutine that opens it, waits for it to end and returns the
 * answer, or an empty optional when the user backs out. Handlers change the state and then call
 * one method that brings the widgets in line with it: _update in the audience sheet, _layOut in
 * the picker. The picker gets its cards from one listing at the start and from DesktopSources
 * signals, while a timer asks that same object to refresh.
 */
#include "features/media/ui/screen_share_sheets.h"

#include "core/l10n/l10n.h"
#include "core/platform/desktop_sources.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/media/ui/media_glyphs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The card's fixed size, its painting and the column count in ScreenSourcePicker::_layOut all use
// this width, so they change together.
constexpr int kSourceCardWidth = 200;
// 200 by 112 is close to the shape of the 320 by 180 thumbnails the picker asks for, so covering
// the frame crops almost nothing.
constexpr int kSourceCardThumbHeight = 112;
constexpr int kSourceCardRadius = 10;
constexpr int kShareTitleGlyph = 22;

// Built outside the coroutines: g++ 12 cannot keep a braced list across a co_await.
QList<DesktopSourceKind> screenAndWindowKinds()
{
    return {DesktopSourceKind::screen, DesktopSourceKind::window};
}

// A title row: a screen-share icon and the heading.
QWidget* shareTitleRow(const QString& title, QWidget* parent)
{
    // The row belongs to `parent`; the caller still has to place it in a layout.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    auto* icon = new QLabel(row);
    icon->setPixmap(
        mediaGlyphIcon(MediaGlyph::screenShare, KitPalette::current().primary).pixmap(kShareTitleGlyph));
    icon->setAccessibleName(QString());
    auto* text = new KitText(title, TextStyle::titleBold, KitPalette::currentTitle, row);
    text->setHeading(true);
    layout->addWidget(icon);
    // The heading takes all the spare width, which keeps the icon at its own size beside it.
    layout->addWidget(text, 1);
    return row;
}

// A second line beneath a radio mark's or check box's title, set in as far as the title (on the right
// when the layout runs right to left).
QHBoxLayout* shareIndentedLine(QWidget* line)
{
    // The layout is made without a parent, so the caller must hand it to addLayout, which takes
    // ownership of it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(Space::xl + Space::md);
    row->addWidget(line, 1);
    return row;
}

// A scope choice that answers a tap anywhere on its row, and on the line beneath its title.
class ShareScopeRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    // Makes a second widget act as part of this button: its mouse events pass through eventFilter
    // below. The filter casts what it watches to QWidget, so install it on widgets only.
    void takeTapsOf(QWidget* line)
    {
        line->setCursor(Qt::PointingHandCursor);
        line->installEventFilter(this);
    }

protected:
    // By default a radio button answers only on its mark and text; this makes the empty rest of
    // the row count too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release, as a button does, and only if the pointer is still over the line,
        // so dragging off it cancels the tap. A disabled choice lets the event go on to the
        // default handling.
        if (event->type() == QEvent::MouseButtonRelease && isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(
                static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // click() takes the same path as a tap on the radio itself: the mark is checked and
            // clicked is emitted, which is what the sheet listens to.
            click();
            return true;
        }
        return QRadioButton::eventFilter(watched, event);
    }
};

// One of the two scope rows: a radio mark, a title and a line beneath.
QRadioButton* shareScopeRow(const QString& title, const QString& line, QWidget* parent, QVBoxLayout* into)
{
    // Both scope rows must get the same parent: radio buttons exclude each other only among
    // siblings, and no button group is set up here.
    auto* radio = new ShareScopeRadio(title, parent);
    radio->setCursor(Qt::PointingHandCursor);
    // The line beneath is a separate widget, so its text is also given to the radio for screen
    // readers.
    radio->setAccessibleDescription(line);
    auto* sub = new KitText(line, TextStyle::caption, KitPalette::currentMuted, parent);
    radio->takeTapsOf(sub);
    into->addWidget(radio);
    into->addLayout(shareIndentedLine(sub));
    return radio;
}

// A source card: the thumbnail covering a rounded frame (or a desktop icon), the name beneath.
class ScreenSourceCard : public QAbstractButton {
public:
    ScreenSourceCard(const DesktopSourceInfo& source, DesktopSources* sources, QWidget* parent)
        : QAbstractButton(parent)
        , _id(source.id)
    {
        setObjectName(u"screenSourceCard"_s);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Room for the thumbnail, a gap, one line of text and a gap below. paintEvent draws at
        // these same offsets, so change both together.
        setFixedSize(kSourceCardWidth,
                     kSourceCardThumbHeight + Space::xs + fontMetrics().height() + Space::xs);
        setName(source.name);
        setThumbnail(source.thumbnail);
        // All cards listen to the same DesktopSources object, so each one compares the id and
        // ignores notices meant for the others.
        _subscriptions << connect(sources, &DesktopSources::nameChanged, this,
                                  [this](const QString& id, const QString& name) {
                                      if (id == _id)
                                          setName(name);
                                  });
        _subscriptions << connect(sources, &DesktopSources::thumbnailChanged, this,
                                  [this](const QString& id, const QByteArray& png) {
                                      if (id == _id)
                                          setThumbnail(png);
                                  });
    }
    // QObject would drop these connections by itself, but only in its base destructor, after _id
    // and _image are already destroyed. Cutting them here means no notice can reach a
    // half-destroyed card.
    ~ScreenSourceCard() override
    {
        for (const QMetaObject::Connection& c : std::as_const(_subscriptions))
            disconnect(c);
    }

    void setName(const QString& name)
    {
        _name = name;
        // The button text is what gets painted and read out, so a source without a name still has
        // a label.
        setText(name.isEmpty() ? L10n::t(u"Untitled"_s) : name);
        setAccessibleName(text());
        update();
    }
    void setThumbnail(const QByteArray& png)
    {
        // Empty data means that there is no picture: the card goes back to the desktop icon. Data
        // that cannot be decoded is a different case and leaves the present picture alone.
        if (png.isEmpty()) {
            _image = QImage();
        } else {
            // The previous picture stays until the new one is decoded.
            QImage decoded = QImage::fromData(png, "PNG");
            if (!decoded.isNull())
                _image = decoded;
        }
        update();
    }
    bool hasThumbnail() const { return !_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(0, 0, kSourceCardWidth, kSourceCardThumbHeight);
        QPainterPath clip;
        clip.addRoundedRect(frame, kSourceCardRadius, kSourceCardRadius);
        p.save();
        p.setClipPath(clip);
        p.fillRect(frame, KitPalette::current().outline.lighter(130));
        if (!_image.isNull()) {
            // Scales the picture to cover the frame and centres it; the clip cuts off the excess.
            // A 180 by 180 picture becomes 200 by 200 in the 200 by 112 frame, so its top lies at
            // 56 - 100 = -44 and 44 pixels are lost above and below.
            const QSizeF scaled = QSizeF(_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                        _image);
        } else {
            // A 40 by 40 icon in the middle: the frame's centre is (100, 56), so it starts at (80,
            // 36).
            const QRectF icon(frame.center() - QPointF(20, 20), QSizeF(40, 40));
            paintMediaGlyph(p, icon, MediaGlyph::desktop, KitPalette::current().muted);
        }
        // Ends the clip before the border is drawn, so the outline lies over the picture's edge
        // and is not cut by it.
        p.restore();
        p.setPen(QPen(hasFocus() ? KitPalette::current().primary : KitPalette::current().outline,
                      hasFocus() ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel outline on whole pixels; on the frame's exact
        // edge it would blur and be partly cut off.
        p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kSourceCardRadius, kSourceCardRadius);
        p.setPen(KitPalette::current().title);
        const QRectF label(0, kSourceCardThumbHeight + Space::xs, width(), fontMetrics().height());
        p.drawText(label,
                   Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    QString _id;
    QString _name;
    QImage _image;
    QList<QMetaObject::Connection> _subscriptions;
};

} // namespace

// --- audience sheet -------------------------------------------------------------------------------------

ScreenShareStartSheet::ScreenShareStartSheet(QList<ScreenShareCandidate> candidates, QWidget* parent)
    : QWidget(parent)
    , _candidates(std::move(candidates))
{
    setObjectName(u"screenShareStartSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    column->setSpacing(Space::md);
    column->addWidget(shareTitleRow(L10n::t(u"Share your screen"_s), this));
    auto* choices = new QVBoxLayout;
    choices->setSpacing(Space::xs);
    _everyone = shareScopeRow(L10n::t(u"Everyone in the meeting"_s),
                              L10n::t(u"All participants can see your screen."_s), this, choices);
    _selectedRow = shareScopeRow(L10n::t(u"Only selected participants"_s),
                                 L10n::t(u"Others see a “presentation resuming” screen."_s), this, choices);
    _everyone->setObjectName(u"scopeEveryone"_s);
    _selectedRow->setObjectName(u"scopeSelected"_s);
    // Matches _selected, which starts as false. This emits no clicked signal, so _choose does not
    // run here.
    _everyone->setChecked(true);
    column->addLayout(choices);

    // Holds everything that matters only to the "selected" scope, so _update can show or hide it
    // in one call.
    _people = new QWidget(this);
    auto* peopleColumn = new QVBoxLayout(_people);
    peopleColumn->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(_people);
    divider->setFrameShape(QFrame::HLine);
    peopleColumn->addWidget(divider);
    // With nobody to tick, choosing the "selected" scope leaves "Share" disabled, and this text
    // tells the user why.
    if (_candidates.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No other participants to choose yet."_s), TextStyle::body,
                                 KitPalette::currentMuted, _people);
        none->setObjectName(u"noCandidates"_s);
        peopleColumn->addWidget(none);
    } else {
        auto* scroll = new QScrollArea(_people);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The check boxes take the focus, not the list around them; the list scrolls only up and down.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(Space::xs);
        for (const ScreenShareCandidate& person : std::as_const(_candidates)) {
            // The email stands in for a missing name. In that case the description and the second
            // line are left out, as they would only repeat the title.
            const QString title = person.name.isEmpty() ? person.email : person.name;
            auto* box = new QCheckBox(title, list);
            box->setObjectName(u"candidate:"_s + person.email);
            if (!person.name.isEmpty())
                box->setAccessibleDescription(person.email);
            rows->addWidget(box);
            if (!person.name.isEmpty()) {
                auto* mail = new KitText(person.email, TextStyle::caption, KitPalette::currentMuted, list);
                rows->addLayout(shareIndentedLine(mail));
            }
            // The email is copied into the handler, since the tick comes long after this loop has
            // ended.
            connect(box, &QCheckBox::toggled, this,
                    [this, email = person.email](bool on) { _tick(email, on); });
        }
        // Keeps a short list at the top instead of spreading its rows over the height.
        rows->addStretch(1);
        scroll->setWidget(list);
        peopleColumn->addWidget(scroll, 1);
    }
    column->addWidget(_people, 1);

    auto* buttons = new QHBoxLayout;
    _cancel = KitButton::outlined(L10n::t(u"Cancel"_s), this);
    _share = KitButton::filled(L10n::t(u"Share"_s), this);
    _share->setIcon(mediaGlyphIcon(MediaGlyph::screenShare, Qt::white));
    _cancel->setObjectName(u"sheetCancel"_s);
    _share->setObjectName(u"sheetShare"_s);
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_share, 2);
    column->addLayout(buttons);

    // Uses clicked and not toggled: one choice toggles both radios, which would call _choose
    // twice, once for the row being switched off.
    connect(_everyone, &QAbstractButton::clicked, this, [this] { _choose(false); });
    connect(_selectedRow, &QAbstractButton::clicked, this, [this] { _choose(true); });
    connect(_cancel, &QPushButton::clicked, this, &ScreenShareStartSheet::cancelled);
    connect(_share, &QPushButton::clicked, this, [this] { Q_EMIT chosen(choice()); });
    // Must come last, as it touches _people and _share. It starts the sheet with the people hidden
    // and "Share" enabled.
    _update();
}

ScreenShareChoice ScreenShareStartSheet::choice() const
{
    // Ticks are kept when the user goes back to "everyone", so the list can be non-empty with that
    // scope; go by the scope first.
    return {QString::fromLatin1(_selected ? kScreenShareSelected : kScreenShareEveryone), _ticked};
}

void ScreenShareStartSheet::_choose(bool selected)
{
    _selected = selected;
    _update();
}

void ScreenShareStartSheet::_tick(const QString& email, bool on)
{
    // Removing before adding keeps an email from being listed twice. The order is that of ticking:
    // tick a, tick b, untick a, tick a gives b, a.
    _ticked.removeAll(email);
    if (on)
        _ticked.append(email);
    _update();
}

void ScreenShareStartSheet::_update()
{
    _people->setVisible(_selected);
    // "Everyone" can be shared at once, while "selected" needs at least one tick. Unticking the
    // last person disables the button again.
    _share->setEnabled(!_selected || !_ticked.isEmpty());
}

QCoro::Task<std::optional<ScreenShareChoice>>
showScreenShareStartSheet(QWidget* context, QList<ScreenShareCandidate> candidates)
{
    auto* sheet = new ScreenShareStartSheet(std::move(candidates));
    const QPointer<KitModalSheet> modal =
        KitModalSheet::open(context, sheet, KitSheetHeight::fitting(ScreenShareStartSheet::kMaxHeightShare));
    // The handler shares ownership of the result, so storing the choice is valid whether or not
    // this coroutine is still there.
    auto result = std::make_shared<std::optional<ScreenShareChoice>>();
    QObject::connect(sheet, &ScreenShareStartSheet::chosen, sheet,
                     [result, modal](const ScreenShareChoice& c) {
                         *result = c;
                         // The choice is stored before the sheet is dismissed, because its closing
                         // is what wakes the coroutine that reads the result. The pointer is
                         // guarded, as the sheet may already be gone.
                         if (modal)
                             modal->dismiss();
                     });
    QObject::connect(sheet, &ScreenShareStartSheet::cancelled, sheet, [modal] {
        if (modal)
            modal->dismiss();
    });
    if (modal)
        co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    // Still empty if the sheet was cancelled, closed in another way or could not be opened.
    co_return *result;
}

// --- source picker --------------------------------------------------------------------------------------

ScreenSourcePicker::ScreenSourcePicker(std::shared_ptr<DesktopSources> sources, QWidget* parent)
    : QDialog(parent)
    , _sources(std::move(sources))
    , _timer(new QTimer(this))
    , _spinner(new ProgressSpinner(ProgressSpinner::kDefaultSize, this))
    , _body(new QWidget)
    , _column(new QVBoxLayout(_body))
{
    setObjectName(u"screenSourcePicker"_s);
    setWindowTitle(L10n::t(u"Choose what to share"_s));
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMaxWidth, kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    column->addWidget(shareTitleRow(L10n::t(u"Choose what to share"_s), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards take the focus, not the column around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    // _body was made without a parent; the scroll area takes ownership of it here, and the cards,
    // headers and grids live inside it.
    scroll->setWidget(_body);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(kGap);
    column->addWidget(_spinner, 0, Qt::AlignCenter);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    cancel->setObjectName(u"pickerCancel"_s);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Connected before the listing starts, so a source that turns up meanwhile gets a card at
    // once. A picker without sources is allowed and ends up showing the empty message.
    if (_sources) {
        connect(_sources.get(), &DesktopSources::sourceAdded, this, &ScreenSourcePicker::_put);
        connect(_sources.get(), &DesktopSources::sourceRemoved, this, &ScreenSourcePicker::_remove);
    }
    _timer->setInterval(kRefreshInterval);
    // The refresh lives exactly as long as the dialog is open.
    connect(this, &QDialog::finished, _timer, &QTimer::stop);
    // The refresh returns nothing to this handler; the cards change through the DesktopSources
    // signals.
    connect(_timer, &QTimer::timeout, this, [this] {
        if (_sources)
            spawn(_sources->refresh(screenAndWindowKinds()));
    });
    // Shows the spinner first. _load must follow once all widgets exist: a QCoro task runs at once
    // up to its first wait, and without sources it gets to _layOut before this constructor
    // returns.
    _layOut();
    spawn(_load());
}

QCoro::Task<> ScreenSourcePicker::_load()
{
    // The dialog can be deleted during the wait, so no member may be touched after it until this
    // pointer has been checked.
    const QPointer<ScreenSourcePicker> self(this);
    // Its own reference keeps the sources alive while they are being listed, even if the dialog
    // and its _sources are gone.
    const std::shared_ptr<DesktopSources> sources = _sources;
    try {
        if (!sources)
            co_return _finishLoading();
        const QList<DesktopSourceKind> kinds = screenAndWindowKinds();
        const QList<DesktopSourceInfo> listed = co_await sources->getSources(kinds, kThumbnailSize);
        if (!self)
            co_return;
        // The listing replaces whatever arrived by signal during the wait, so the cards follow the
        // listing's order and sources that it lacks disappear.
        for (const QString& id : std::as_const(_order))
            delete _cards.take(id);
        _order.clear();
        _kinds.clear();
        for (const DesktopSourceInfo& source : listed)
            _put(source);
        // Reached only after a successful listing, so the first refresh comes one interval later,
        // not on top of it.
        _timer->start();
    } catch (...) {
        // Listing failed: no refresh; sources that arrive as notices still show.
    }
    // Checked again because a failed listing also lands here, perhaps after the dialog was
    // deleted. Without this call the spinner would stay.
    if (self)
        _finishLoading();
}

void ScreenSourcePicker::_finishLoading()
{
    _loading = false;
    _layOut();
}

bool ScreenSourcePicker::_isOwnWindow(const QString& id) const
{
    // Listed as any window of the desktop once it is there; not yet made, it cannot be listed.
    const WId own = internalWinId();
    // Window ids are matched as "window:" and the handle in decimal, such as "window:4321" for
    // handle 4321. internalWinId only reads the handle and gives 0 when there is none, whereas
    // winId would create a native window.
    return own && id == u"window:"_s + QString::number(own);
}

void ScreenSourcePicker::_put(const DesktopSourceInfo& source)
{
    // The picker itself is no window to share.
    if (_isOwnWindow(source.id))
        return;
    if (QWidget* old = _cards.value(source.id)) {
        // Replaced in its place.
        auto* card = static_cast<ScreenSourceCard*>(old);
        card->setName(source.name);
        card->setThumbnail(source.thumbnail);
    } else {
        auto* card = new ScreenSourceCard(source, _sources.get(), _body);
        // The id is copied, as `source` is only borrowed for this call.
        connect(card, &QAbstractButton::clicked, this, [this, id = source.id] { _choose(id); });
        _cards.insert(source.id, card);
        _order.append(source.id);
    }
    // Also written for a card that already exists, so a changed kind moves it to the other section
    // while its place in _order stays.
    _kinds.insert(source.id, int(source.kind));
    _layOut();
}

void ScreenSourcePicker::_remove(const QString& id)
{
    // An unknown id does no harm, for example that of the picker's own window, which _put never
    // stored: take gives null, and deleting null does nothing.
    _order.removeAll(id);
    _kinds.remove(id);
    delete _cards.take(id);
    _layOut();
}

QStringList ScreenSourcePicker::shownIds(const QString& section) const
{
    // Sections are named by their untranslated keys. Whatever is not "Screens" counts as windows.
    const int kind = int(section == "Screens"_L1 ? DesktopSourceKind::screen : DesktopSourceKind::window);
    QStringList out;
    for (const QString& id : _order) {
        if (_kinds.value(id) == kind)
            out << id;
    }
    return out;
}

void ScreenSourcePicker::_layOut()
{
    // As soon as one card is there the spinner goes, even if the listing is still running.
    _spinner->setVisible(_loading && _order.isEmpty());
    // Headers and grids are rebuilt; cards are kept and moved.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !_cards.key(w).isEmpty()) {
            delete item;
            continue;
        }
        // A grid is its own layout item. Deleting its inner items frees only the placement; the
        // cards stay alive as children of _body and are put into a new grid below.
        if (QLayout* grid = item->layout()) {
            while (QLayoutItem* inner = grid->takeAt(0))
                delete inner;
        }
        // Frees the old headers and the "no screens" text; for a grid or the stretch, widget() is
        // null.
        delete item->widget();
        delete item;
    }
    // An empty list says nothing until loading has ended, so only the spinner shows and not the
    // "no screens" text.
    if (_loading && _order.isEmpty())
        return;
    // n cards need n * 200 + (n - 1) * 12 pixels, so with one gap added to the free width each
    // card counts as 212. A free width of 624 gives 636 / 212 = 3 columns, one of 623 gives 2.
    // There is always at least one, which also keeps the division below valid.
    const int columns =
        qMax(1, (qMin(width(), kMaxWidth) - 2 * Space::xl + kGap) / (kSourceCardWidth + kGap));
    for (const QString& section : {u"Screens"_s, u"Windows"_s}) {
        const QStringList ids = shownIds(section);
        if (ids.isEmpty())
            continue;
        auto* header =
            new KitText(L10n::t(section), TextStyle::subtitleBold, KitPalette::currentTitle, _body);
        header->setHeading(true);
        header->setObjectName(u"section:"_s + section);
        _column->addWidget(header);
        auto* grid = new QGridLayout;
        grid->setSpacing(kGap);
        // Fills row by row: with three columns, index 4 goes to row 1, column 1.
        for (qsizetype i = 0; i < ids.size(); ++i)
            grid->addWidget(_cards.value(ids[i]), int(i / columns), int(i % columns));
        // The empty column after the last one takes the spare width, so the cards stay together
        // and do not drift apart.
        grid->setColumnStretch(columns, 1);
        _column->addLayout(grid);
    }
    if (_order.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No screens or windows to share."_s), TextStyle::body,
                                 KitPalette::currentMuted, _body);
        none->setObjectName(u"noSources"_s);
        _column->addWidget(none);
    }
    _column->addStretch(1);
}

void ScreenSourcePicker::_choose(const QString& id)
{
    // Set before accept(), because the accepted handler in showScreenSourcePicker reads it
    // straight away.
    _chosen = id;
    accept();
}

QCoro::Task<std::optional<QString>> showScreenSourcePicker(QWidget* context,
                                                           std::shared_ptr<DesktopSources> sources)
{
    // Callers may pass null to use the platform's registered sources.
    if (!sources)
        sources = PlatformRegistry::instance().get<DesktopSources>();
    auto* picker = new ScreenSourcePicker(std::move(sources), context);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<ScreenSourcePicker> guard(picker);
    std::optional<QString> chosen;
    // Copies the id while the dialog still exists, as it deletes itself on closing and must not be
    // asked after the wait. Rejecting it never emits accepted, so `chosen` stays empty.
    QObject::connect(picker, &QDialog::accepted, picker, [&chosen, picker] { chosen = picker->chosenId(); });
    // open() returns at once, unlike exec(), so the waiting is done by the co_await below and the
    // handler above has to be in place already.
    picker->open();
    co_await dialogAnswer(picker);
    co_return chosen;
}

} // namespace quorvel
