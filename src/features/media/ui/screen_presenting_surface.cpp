/*
 * Draws the meeting's screen-sharing states. The surface has three: the presenter sees a panel and
 * a stop button, a viewer with a track sees the video, and a viewer without one sees a spinner
 * over a connecting text. `setTrack` stores the track and `_update` derives what is shown from it
 * and from the presenter flag. The private screen is a fixed panel. Both screens fill their
 * background and then paint the round badges themselves, because a badge widget merely reserves
 * the place and carries its glyph as a property.
 */
#include "features/media/ui/screen_presenting_surface.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/video_track_view.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kPresentingSurfaceDark = 0xFF0F141A;
constexpr QRgb kPresentingStopRed = 0xFFD93025;
constexpr QRgb kPresentingBadgeFill = 0xFF243040;
constexpr int kPresentingBadge = 72;
constexpr int kPresentingBadgeGlyph = 34;
constexpr int kPresentingBarHeight = 56;
constexpr int kPresentingStopGlyph = 18;
constexpr int kPresentingStopHeight = 36;
constexpr int kPresentingPanelWidth = 420;

// The white tones are functions because the text and spinner widgets are given a colour source to
// call.
QColor presentingWhite()
{
    return Qt::white;
}
QColor presentingWhiteMuted()
{
    return QColor(255, 255, 255, 190);
}

// A badge with a glyph above a title and a line, centred: the presenter's panel and the private screen.
QWidget* presentingBadgePanel(MediaGlyph glyph, const QString& title, const QString& line, QWidget* parent,
                              KitText** titleOut = nullptr, KitText** lineOut = nullptr)
{
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(Space::md);
    auto* badge = new QWidget(panel);
    // The fixed size holds the badge's place in the column; the widget itself draws nothing.
    badge->setFixedSize(kPresentingBadge, kPresentingBadge);
    badge->installEventFilter(panel);
    // Marks the widget as a badge: `paintPresentingBadges` finds it by this property and reads the
    // glyph back from it.
    badge->setProperty("mediaGlyph", int(glyph));
    auto* titleText = new KitText(title, TextStyle::subtitleBold, presentingWhite, panel);
    titleText->setAlignment(Qt::AlignHCenter);
    auto* lineText = new KitText(line, TextStyle::body, presentingWhiteMuted, panel);
    lineText->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addWidget(titleText);
    column->addWidget(lineText);
    column->addStretch(1);
    panel->setMaximumWidth(kPresentingPanelWidth);
    // The labels belong to the panel; the pointers let a caller change them later and may be left
    // null.
    if (titleOut)
        *titleOut = titleText;
    if (lineOut)
        *lineOut = lineText;
    return panel;
}

// Call it from the paint event of `root`, after the background is filled and with no other painter
// open on `root`, since it opens its own for each badge. Badges are searched at any depth.
void paintPresentingBadges(QWidget* root)
{
    // Badges are plain widgets painted here, so that the panel stays one layout.
    for (QWidget* badge : root->findChildren<QWidget*>()) {
        const QVariant glyph = badge->property("mediaGlyph");
        // A hidden badge is skipped, which is how the waiting state gets rid of the circle.
        if (!glyph.isValid() || !badge->isVisible())
            continue;
        QPainter p(root);
        p.setRenderHint(QPainter::Antialiasing);
        // The badge's position is relative to its panel, so it is mapped to `root`, where the
        // painting happens.
        const QRectF area(badge->mapTo(root, QPoint(0, 0)), badge->size());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kPresentingBadgeFill));
        p.drawEllipse(area);
        // A glyph of 34 in a badge of 72 leaves 19 on every side.
        const QRectF icon(area.center() - QPointF(kPresentingBadgeGlyph / 2.0, kPresentingBadgeGlyph / 2.0),
                          QSizeF(kPresentingBadgeGlyph, kPresentingBadgeGlyph));
        paintMediaGlyph(p, icon, MediaGlyph(glyph.toInt()), Qt::white);
    }
}

// The top bar: a gradient from dark to clear under the screen-share icon and its text.
class PresentingTopBar : public QWidget {
public:
    using QWidget::QWidget;
    // An empty child that the bar's layout positions; the bar paints the glyph over its place.
    // Nothing is painted while it is null.
    QWidget* icon = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 170));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), shade);
        // The geometry of a direct child is already in the bar's coordinates, so it needs no
        // mapping.
        if (icon)
            paintMediaGlyph(p, QRectF(icon->geometry()), MediaGlyph::screenShare, Qt::white);
    }
};

} // namespace

// The spinner has the size of the stop glyph, because it takes the glyph's place while stopping.
ScreenShareStopButton::ScreenShareStopButton(QWidget* parent)
    : QAbstractButton(parent)
    , _spinner(new ProgressSpinner(kPresentingStopGlyph, this))
{
    setObjectName(u"screenShareStop"_s);
    setText(L10n::t(u"Stop sharing"_s));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _spinner->setColor(presentingWhite);
    _spinner->hide();
}

void ScreenShareStopButton::setStopping(bool stopping)
{
    _stopping = stopping;
    _spinner->setVisible(stopping);
    // This keeps the mouse away, but the button stays focusable and a key can still click it; the
    // surface's click handler therefore checks `isStopping` as well.
    setAttribute(Qt::WA_TransparentForMouseEvents, stopping);
    update();
}

// Counts the label, the glyph, the gap between them, a margin at both ends and one more margin of
// slack.
QSize ScreenShareStopButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + kPresentingStopGlyph + 3 * Space::md + Space::xs,
            kPresentingStopHeight};
}

void ScreenShareStopButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The same place as the icon's in `paintEvent`; change the two together, or the mark jumps
    // when stopping begins.
    const int x =
        layoutDirection() == Qt::RightToLeft ? width() - Space::md - kPresentingStopGlyph : Space::md;
    _spinner->setGeometry(x, (height() - kPresentingStopGlyph) / 2, kPresentingStopGlyph,
                          kPresentingStopGlyph);
}

void ScreenShareStopButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(Qt::white, 2) : Qt::NoPen);
    p.setBrush(isDown() ? QColor::fromRgba(kPresentingStopRed).darker(120)
                        : QColor::fromRgba(kPresentingStopRed));
    // Half the height as the radius makes the ends round: 18 at the hinted height of 36.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - Space::md - kPresentingStopGlyph : Space::md,
                      (height() - kPresentingStopGlyph) / 2.0, kPresentingStopGlyph, kPresentingStopGlyph);
    // While stopping, the spinner child turns in this spot.
    if (!_stopping)
        paintMediaGlyph(p, icon, MediaGlyph::stopScreenShare, Qt::white);
    p.setPen(Qt::white);
    // The label is centred in what the icon leaves free, on its left in right-to-left layouts and
    // on its right otherwise.
    const QRectF label =
        rtl ? QRectF(Space::md, 0, icon.left() - Space::xs - Space::md, height())
            : QRectF(icon.right() + Space::xs, 0, width() - icon.right() - Space::xs - Space::md, height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignHCenter, text());
}

// The bar has to exist before its text and the stop button, which take it as their parent. The
// panel is created in the body, after the other children, and therefore starts out above the bar.
ScreenPresentingSurface::ScreenPresentingSurface(std::shared_ptr<MediaStreamTrack> track,
                                                 QString presenterName, bool isPresenter,
                                                 std::function<void()> onStop, bool stopping, QWidget* parent)
    : QWidget(parent)
    , _presenterName(std::move(presenterName))
    , _isPresenter(isPresenter)
    , _onStop(std::move(onStop))
    , _video(new VideoTrackView(VideoTrackView::Fit::contain, this))
    , _spinner(new ProgressSpinner(ProgressSpinner::kDefaultSize, this))
    , _bar(new PresentingTopBar(this))
    , _barText(new KitText(QString(), TextStyle::bodySemibold, presentingWhite, _bar))
    , _stop(new ScreenShareStopButton(_bar))
{
    setObjectName(u"screenPresentingSurface"_s);
    _panel = presentingBadgePanel(
        MediaGlyph::screenShare, L10n::t(u"You are sharing your screen"_s),
        L10n::t(u"Everything on your screen is visible to the meeting. Tap “Stop sharing” when "
                u"you’re done."_s),
        this, &_panelTitle, &_panelLine);
    _spinner->setColor(presentingWhite);
    _barText->setMaxLines(1);
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    barRow->setSpacing(Space::md);
    auto* barIcon = new QWidget(_bar);
    barIcon->setFixedSize(kPresentingStopGlyph + Space::xs, kPresentingStopGlyph + Space::xs);
    // The cast holds because the initialiser list creates `_bar` as this very type.
    static_cast<PresentingTopBar*>(_bar)->icon = barIcon;
    barRow->addWidget(barIcon);
    barRow->addWidget(_barText, 1);
    barRow->addWidget(_stop);
    _stop->setVisible(_isPresenter);
    _stop->setStopping(stopping);
    // An empty callback is allowed, and a click during stopping is dropped, so `_onStop` is not
    // called again while a stop is under way.
    connect(_stop, &QAbstractButton::clicked, this, [this] {
        if (_onStop && !_stop->isStopping())
            _onStop();
    });
    _video->setObjectName(u"screenVideo"_s);
    // Comes last because it runs `_update`, which touches the panel, the spinner, the video and
    // the bar.
    setTrack(std::move(track));
}

void ScreenPresentingSurface::setTrack(std::shared_ptr<MediaStreamTrack> track)
{
    _track = std::move(track);
    // A presenter's video child gets no track, so the shared screen is not played back on itself;
    // `_track` still remembers it.
    _video->setTrack(_isPresenter ? nullptr : _track);
    _update();
}

void ScreenPresentingSurface::setStopping(bool stopping)
{
    _stop->setStopping(stopping);
}

// An empty line hides the label. For a viewer the text is stored, but the label stays hidden.
void ScreenPresentingSurface::setPresenterLine(const QString& line)
{
    _panelLine->setText(line);
    _panelLine->setVisible(_isPresenter && !line.isEmpty());
}

QString ScreenPresentingSurface::presenterLine() const
{
    // `isHidden` looks at the label's own flag, so the answer is right even before the window is
    // shown, when `isVisible` would be false.
    return _isPresenter && !_panelLine->isHidden() ? _panelLine->text() : QString();
}

// The presenter's role is tested first, so a presenter's own name does not appear in the bar.
QString ScreenPresentingSurface::barText() const
{
    if (_isPresenter)
        return L10n::t(u"You are sharing your screen"_s);
    if (_presenterName.isEmpty())
        return L10n::t(u"Screen is being shared"_s);
    return L10n::f(u"{0} is presenting"_s, {_presenterName});
}

// Empty while a viewer sees the video. For the presenter it reads the title back from the panel;
// `_update` calls it just for a waiting viewer, so the title is not set from itself.
QString ScreenPresentingSurface::mainText() const
{
    if (_isPresenter)
        return _panelTitle->text();
    if (_track)
        return {};
    if (_presenterName.isEmpty())
        return L10n::t(u"Connecting to the presentation…"_s);
    return L10n::f(u"Connecting to {0}'s screen…"_s, {_presenterName});
}

// Shows either the video or the panel, never both; the spinner joins the panel while a viewer
// waits.
void ScreenPresentingSurface::_update()
{
    const bool showVideo = !_isPresenter && _track;
    _video->setVisible(showVideo);
    _panel->setVisible(_isPresenter || !_track);
    _spinner->setVisible(!_isPresenter && !_track);
    // Turns the presenter's panel into the waiting text: the title changes, and the line and the
    // badge go, with the spinner above instead. A viewer sees the panel in no other state, so
    // nothing has to be restored when the track arrives.
    if (!_isPresenter && !_track) {
        _panelTitle->setText(mainText());
        _panelLine->hide();
        for (QWidget* badge : _panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (badge->property("mediaGlyph").isValid())
                badge->hide();
        }
    }
    _barText->setText(barText());
    _barText->setAccessibleName(barText());
    // Without this the panel, created later, would lie over the bar and its stop button.
    _bar->raise();
    update();
}

void ScreenPresentingSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _video->setGeometry(rect());
    // The panel is at most 420 wide and is centred by hand: in a surface 1000 wide it starts at
    // 290. Its own stretches centre the content vertically.
    const QSize panel(qMin(width(), kPresentingPanelWidth), height());
    _panel->setGeometry((width() - panel.width()) / 2, 0, panel.width(), panel.height());
    const QSize spin = _spinner->sizeHint();
    // Ends a gap above the middle, which leaves the middle to the connecting text.
    _spinner->setGeometry((width() - spin.width()) / 2, height() / 2 - spin.height() - Space::xl,
                          spin.width(), spin.height());
    _bar->setGeometry(0, 0, width(), kPresentingBarHeight);
    // The order matters: the bar is raised after the spinner and so ends on top of everything.
    _spinner->raise();
    _bar->raise();
}

void ScreenPresentingSurface::paintEvent(QPaintEvent*)
{
    {
        // The inner block ends this painter before the badges are painted, because a widget can
        // have one active painter at a time.
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(kPresentingSurfaceDark));
    }
    paintPresentingBadges(this);
}

// The texts are chosen here once, so another presenter needs a new screen.
ScreenSmartScreen::ScreenSmartScreen(QString presenterName, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"screenSmartScreen"_s);
    const QString title = presenterName.isEmpty()
                              ? L10n::t(u"A private presentation is in progress"_s)
                              : L10n::f(u"{0} is presenting privately"_s, {presenterName});
    QWidget* panel =
        presentingBadgePanel(MediaGlyph::presentToAll, title,
                             L10n::t(u"The presentation will resume for everyone shortly."_s), this);
    auto* centre = new QHBoxLayout(this);
    // Centring sideways keeps the panel at its preferred width, while it still fills the height,
    // where its stretches centre the content.
    centre->addWidget(panel, 0, Qt::AlignHCenter);
}

void ScreenSmartScreen::paintEvent(QPaintEvent*)
{
    {
        // Closed before the badges for the same reason as in the presenting surface: they open
        // painters on this widget.
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(kPresentingSurfaceDark));
    }
    paintPresentingBadges(this);
}

} // namespace quorvel
