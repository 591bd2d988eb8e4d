/*
 * Shows one of two stacked pages, the row of round controls or the join button, chosen from the
 * controller's state. Clicks go to the controller or to the owner's callbacks and do not change
 * the look themselves; the change signal triggers a rebuild that reads the state afresh and
 * restyles the controls. Each control paints its own disc, glyph and label, with a child spinner
 * laid over the disc while busy. The controller must not be null, as the constructor already reads
 * from it.
 */
#include "features/media/ui/live_media_bar.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/progress_spinner.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/media_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kMediaBarRed = 0xFFD93025;
constexpr QRgb kMediaBarGrey = 0xFF5F6B7A;
constexpr int kMediaBarGlyph = 24;
constexpr int kMediaBarLabelGap = 4;

} // namespace

MediaBarControl::MediaBarControl(QWidget* parent)
    : QAbstractButton(parent)
    , _glyph(MediaGlyph::microphone)
    , _spinner(new ProgressSpinner(kMediaBarGlyph, this))
{
    _spinner->setColor([] { return QColor(Qt::white); });
    _spinner->hide();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void MediaBarControl::setLook(MediaGlyph glyph, QColor fill, const QString& label)
{
    _glyph = glyph;
    _fill = fill;
    setText(label);
    setAccessibleName(label);
    // The label sets the preferred width, so a change such as "Mute" to "Unmute" has to reach the
    // layout as well as the painter.
    updateGeometry();
    update();
}

void MediaBarControl::setBusy(bool busy)
{
    _busy = busy;
    _spinner->setVisible(busy);
    // Taps are ignored while busy, but the control stays in the Tab path and keeps its name.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    update();
}

// At least as wide as the disc, wider for a long label. The height is the 48 disc, a gap of 4 and
// one text line: with a 16 pixel font, 68.
QSize MediaBarControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {qMax(kDisc, metrics.horizontalAdvance(text()) + Space::md),
            kDisc + kMediaBarLabelGap + metrics.height()};
}

void MediaBarControl::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize spinner = _spinner->sizeHint();
    // Centred on the disc and not on the whole control, whose lower part is the label. A spinner
    // 24 high sits at y = (48 - 24) / 2 = 12.
    _spinner->move((width() - spinner.width()) / 2, (kDisc - spinner.height()) / 2);
}

void MediaBarControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - kDisc) / 2.0, 0, kDisc, kDisc);
    p.setPen(hasFocus() ? QPen(KitPalette::current().title, 2) : Qt::NoPen);
    p.setBrush(isDown() ? _fill.darker(120) : _fill);
    // The focus ring is 2 wide and drawn half outside its outline. Pulling the ellipse in by 1 on
    // each side keeps the ring within the 48 square, so the widget's top edge does not clip it.
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    if (!_busy) {
        const QRectF glyph(disc.center().x() - kMediaBarGlyph / 2.0, disc.center().y() - kMediaBarGlyph / 2.0,
                           kMediaBarGlyph, kMediaBarGlyph);
        paintMediaGlyph(p, glyph, _glyph, Qt::white);
    }
    p.setPen(KitPalette::current().title);
    p.drawText(QRectF(0, kDisc + kMediaBarLabelGap, width(), height() - kDisc - kMediaBarLabelGap),
               Qt::AlignHCenter | Qt::AlignTop, text());
}

LiveMediaBar::LiveMediaBar(LiveMediaController* controller, std::function<void()> onDevices,
                           std::function<void()> onLeave, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _onDevices(std::move(onDevices))
    , _onLeave(std::move(onLeave))
    , _controls(new QWidget(this))
    , _mic(new MediaBarControl(_controls))
    , _cam(new MediaBarControl(_controls))
    , _devices(new MediaBarControl(_controls))
    , _leave(new MediaBarControl(_controls))
    , _join(KitButton::filled(L10n::t(u"Join audio & video"_s), this))
{
    setObjectName(u"liveMediaBar"_s);
    _mic->setObjectName(u"mediaBarMic"_s);
    _cam->setObjectName(u"mediaBarCam"_s);
    _devices->setObjectName(u"mediaBarDevices"_s);
    _leave->setObjectName(u"mediaBarLeave"_s);
    _join->setObjectName(u"mediaBarJoin"_s);

    auto* row = new QHBoxLayout(_controls);
    row->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    for (MediaBarControl* control : {_mic, _cam, _devices, _leave}) {
        row->addStretch(1);
        row->addWidget(control);
    }
    // With this last one there are five equal stretches around four controls, so the gaps between
    // them and at both ends grow alike.
    row->addStretch(1);

    auto* stack = new QStackedLayout(this);
    auto* joinHolder = new QWidget(this);
    auto* joinRow = new QHBoxLayout(joinHolder);
    joinRow->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    joinRow->addWidget(_join);
    // The order matters: the rebuild selects the controls as index 0 and the join page as index 1.
    stack->addWidget(_controls);
    stack->addWidget(joinHolder);

    connect(_mic, &QAbstractButton::clicked, this, &LiveMediaBar::_toggleMic);
    connect(_cam, &QAbstractButton::clicked, this, &LiveMediaBar::_toggleCam);
    connect(_devices, &QAbstractButton::clicked, this, [this] {
        if (_onDevices)
            _onDevices();
    });
    connect(_leave, &QAbstractButton::clicked, this, [this] {
        if (_onLeave)
            _onLeave();
    });
    // Joining uses the same handler as the microphone control; the controller's microphone toggle
    // serves for both.
    connect(_join, &QPushButton::clicked, this, &LiveMediaBar::_toggleMic);
    connect(_controller, &LiveMediaController::changed, this, &LiveMediaBar::_rebuild);
    _rebuild();
}

void LiveMediaBar::_toggleMic()
{
    // A busy control blocks only the mouse, so a key press can still get here and is stopped by
    // this check. The visibility test keeps it from blocking the join button, which shares this
    // handler and is shown only while the controls are hidden.
    if (_mic->isBusy() && _controls->isVisible())
        return;
    spawn(_controller->toggleMic());
}

void LiveMediaBar::_toggleCam()
{
    spawn(_controller->toggleCam());
}

void LiveMediaBar::_rebuild()
{
    const LiveMediaState state = _controller->state();
    // A connected state without a room counts as not joined and shows the join button. While
    // connecting there need not be a room yet, and the controls appear already.
    const bool inRoom =
        (state == LiveMediaState::connected && _controller->room()) || state == LiveMediaState::connecting;
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentIndex(inRoom ? 0 : 1);
    const QColor accent = KitPalette::current().primary;
    const bool micOn = _controller->micOn();
    const bool camOn = _controller->camOn();
    _mic->setLook(micOn ? MediaGlyph::microphone : MediaGlyph::microphoneOff,
                  micOn ? accent : QColor::fromRgba(kMediaBarRed), L10n::t(micOn ? u"Mute"_s : u"Unmute"_s));
    // Only the microphone shows progress, both for joining and for other work the controller
    // reports as busy.
    _mic->setBusy(state == LiveMediaState::connecting || _controller->busy());
    _cam->setLook(camOn ? MediaGlyph::camera : MediaGlyph::cameraOff,
                  camOn ? accent : QColor::fromRgba(kMediaBarGrey),
                  L10n::t(camOn ? u"Stop video"_s : u"Start video"_s));
    _devices->setLook(MediaGlyph::sliders, QColor::fromRgba(kMediaBarGrey), L10n::t(u"Devices"_s));
    _leave->setLook(MediaGlyph::hangUp, QColor::fromRgba(kMediaBarRed), L10n::t(u"Leave"_s));
}

} // namespace quorvel
