/*
 * Draws the audio, video, screen share and recording parts of a live meeting's screen from the
 * workspace controller's state. A change signal from the controller, or a flip of one of the
 * watched feature switches, runs render(), which passes through six steps that each bring one
 * piece of the screen in line with that state. The costlier pieces are rebuilt when a text key of
 * what they show differs from the last one, so a render with nothing new leaves them alone. Taps
 * go the other way: they start coroutines on the controller or on its audio and media services,
 * whose effect comes back through a later render. Those coroutines can outlive the screen, so they
 * hold guarded pointers and look at them again after a wait before touching members.
 */
#include "features/live_workspace/ui/live_media_area.h"

#include "core/l10n/l10n.h"
#include "core/platform/desktop_sources.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_step_log.h"
#include "features/media/screen_share_controller.h"
#include "features/media/ui/focused_video_view.h"
#include "features/media/ui/live_media_bar.h"
#include "features/media/ui/media_glyphs.h"
#include "features/media/ui/pip_video_view.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/screen_share_sheets.h"
#include "features/media/ui/video_filmstrip.h"
#include "session/settings_providers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Set on the painter before anything is drawn, so the disc, glyph and label of a disabled button
// fade together.
constexpr double kDimmedOpacity = 0.45;

// The audio bar's glyphs that neither icon set has are drawn here.
void paintAudioBarGlyph(QPainter& p, const QRectF& r, AudioBarGlyph glyph, const QColor& color)
{
    // Pen, brush and render hints changed below must not leak to the caller, which goes on
    // painting with the same painter. Opacity set by the caller still applies inside.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a 24 by 24 grid and scaled by the width alone, so the rectangle is
    // expected to be square. With r 48 wide, u is 2 and at(12, 12) lands 24 pixels right of and
    // below the top left corner.
    const double u = r.width() / 24.0;
    const auto at = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    QPen pen(color, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case AudioBarGlyph::mic:
        paintMediaGlyph(p, r, MediaGlyph::microphone, color);
        break;
    case AudioBarGlyph::micOff:
        paintMediaGlyph(p, r, MediaGlyph::microphoneOff, color);
        break;
    case AudioBarGlyph::tune:
        AppIcon::paint(p, r, AppGlyph::tune, color);
        break;
    case AudioBarGlyph::record:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at(12, 12), 6 * u, 6 * u);
        break;
    case AudioBarGlyph::stop:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(6, 6), at(18, 18)), 1.5 * u, 1.5 * u);
        break;
    case AudioBarGlyph::hourglass: {
        p.setPen(pen);
        QPainterPath path;
        // The point order makes the crossing: top edge, diagonal to the lower left, bottom edge,
        // and closeSubpath draws the second diagonal back to the upper left. Swapping the two
        // lower points would give a plain rectangle.
        path.moveTo(at(6, 3));
        path.lineTo(at(18, 3));
        path.lineTo(at(6, 21));
        path.lineTo(at(18, 21));
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case AudioBarGlyph::settings: {
        p.setPen(pen);
        p.drawEllipse(at(12, 12), 3 * u, 3 * u);
        p.drawEllipse(at(12, 12), 7 * u, 7 * u);
        // Eight teeth, 45 degrees apart. Each is drawn pointing up from radius 7 to 10 and turned
        // about the centre, so i = 2 points right. The inner save and restore are needed because
        // translate and rotate add up from one turn to the next.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(at(12, 12));
            p.rotate(45 * i);
            p.drawLine(QPointF(0, -7 * u), QPointF(0, -10 * u));
            p.restore();
        }
        break;
    }
    case AudioBarGlyph::headset: {
        p.setPen(pen);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so 0 and 180
        // * 16 give the upper half of the circle: the headband above the two ear cups.
        p.drawArc(QRectF(at(4, 4), at(20, 20)), 0, 180 * 16);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(3, 12), at(8, 20)), 1.5 * u, 1.5 * u);
        p.drawRoundedRect(QRectF(at(16, 12), at(21, 20)), 1.5 * u, 1.5 * u);
        break;
    }
    case AudioBarGlyph::speaker:
    case AudioBarGlyph::speakerOff: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath body;
        body.moveTo(at(3, 9));
        body.lineTo(at(7, 9));
        body.lineTo(at(12, 4));
        body.lineTo(at(12, 20));
        body.lineTo(at(7, 15));
        body.lineTo(at(3, 15));
        body.closeSubpath();
        p.drawPath(body);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (glyph == AudioBarGlyph::speaker) {
            // Both waves start 60 degrees below the right-hand axis and sweep 120 degrees up to 60
            // above it. Their circles are centred at (13, 12) with radius 4 and at (14, 12) with
            // radius 7, so they reach x = 17 and x = 21 without touching each other.
            p.drawArc(QRectF(at(9, 8), at(17, 16)), -60 * 16, 120 * 16);
            p.drawArc(QRectF(at(7, 5), at(21, 19)), -60 * 16, 120 * 16);
        } else {
            p.drawLine(at(15, 9), at(21, 15));
            p.drawLine(at(21, 9), at(15, 15));
        }
        break;
    }
    }
    p.restore();
}

// A section header of the device sheets: small bold secondary text.
KitText* liveDeviceHeader(const QString& text, QWidget* parent)
{
    auto* header =
        new KitText(text, {.pixelSize = 13, .weight = QFont::Bold}, &KitPalette::mutedText, parent);
    header->setHeading(true);
    header->setContentsMargins(20, 12, 20, 4);
    return header;
}

// One row of a device sheet: an icon, the label and a check mark when chosen.
QPushButton* liveDeviceRow(const QString& objectName, AppGlyph glyph, const QString& label, bool chosen,
                           const QString& id, QWidget* parent)
{
    // Callers pass AppGlyph::none and set the icon afterwards, because the microphone and speaker
    // pictures come from other drawing code than AppIcon.
    auto* row = new QPushButton(AppIcon::icon(glyph, &KitPalette::currentTitle), label, parent);
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCheckable(true);
    row->setChecked(chosen);
    row->setProperty("deviceId", id);
    row->setAccessibleName(label);
    row->setStyleSheet(u"QPushButton { text-align: left; padding: 10px 20px; border: none; }"_s);
    if (chosen) {
        auto* mark = new AppIconView(
            AppGlyph::check, 20, [] { return KitPalette::current().primary; }, row);
        mark->setObjectName(u"liveDeviceCheck"_s);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 16, 0);
        layout->addStretch();
        layout->addWidget(mark);
    }
    return row;
}

// What a device sheet lists and marks, and what a tap starts.
struct LiveDeviceSheetInputs {
    // The lists are shown in the order given. An empty chosenMic puts the mark on the default row,
    // while an empty markedSpeaker leaves the speaker rows without one.
    QList<AudioDevice> inputs;
    QList<AudioDevice> outputs;
    std::optional<QString> chosenMic;
    std::optional<QString> markedSpeaker;
    std::function<void(QString)> selectMic;
    std::function<void(QString)> selectSpeaker;
};

// The sheet both paths share; completes when it closes.
QCoro::Task<> showLiveDeviceSheet(QWidget* context, LiveDeviceSheetInputs in)
{
    auto* content = new QWidget;
    content->setObjectName(u"liveDeviceSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    // Builds the click handler of a row: the choice is passed on first, then the sheet is
    // dismissed. The sheet is looked up at click time because it is not opened until all rows
    // exist. The function and id are captured as copies, so the handler does not depend on the
    // loop variable or on this coroutine's frame.
    const auto closing = [content](const std::function<void(QString)>& select, const QString& id) {
        return [content, select, id] {
            if (select)
                select(id);
            if (KitModalSheet* sheet = KitModalSheet::of(content))
                sheet->dismiss();
        };
    };
    column->addWidget(liveDeviceHeader(L10n::t(u"Microphone"_s), content));
    // The default row sends this id through the same selectMic call as a real device, so going
    // back to the system microphone needs no separate path.
    const QString defaultId = QString::fromLatin1(AudioMeetingService::kDefaultInputId);
    QPushButton* def = liveDeviceRow(u"liveMicRow"_s, AppGlyph::none, L10n::t(u"Default (system)"_s),
                                     !in.chosenMic, defaultId, content);
    def->setIcon(mediaGlyphIcon(MediaGlyph::microphone, KitPalette::currentTitle()));
    QObject::connect(def, &QPushButton::clicked, content, closing(in.selectMic, defaultId));
    column->addWidget(def);
    for (const AudioDevice& d : in.inputs) {
        // A device may come with a blank label, which would leave an empty row; such a row gets a
        // general name but still selects by its own id.
        const QString label = d.label.trimmed().isEmpty() ? L10n::t(u"System default"_s) : d.label;
        QPushButton* row =
            liveDeviceRow(u"liveMicRow"_s, AppGlyph::none, label, in.chosenMic == d.id, d.id, content);
        row->setIcon(mediaGlyphIcon(MediaGlyph::microphone, KitPalette::currentTitle()));
        QObject::connect(row, &QPushButton::clicked, content, closing(in.selectMic, d.id));
        column->addWidget(row);
    }
    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    column->addWidget(liveDeviceHeader(L10n::t(u"Speaker"_s), content));
    // The microphone part needs no such line, since its default row is there even when the input
    // list is empty.
    if (in.outputs.isEmpty()) {
        auto* none = new KitText(L10n::t(u"No selectable devices."_s), {.pixelSize = 14},
                                 &KitPalette::mutedText, content);
        none->setObjectName(u"liveNoDevices"_s);
        none->setContentsMargins(20, 8, 20, 8);
        column->addWidget(none);
    }
    for (const AudioDevice& d : in.outputs) {
        const QString label = d.label.trimmed().isEmpty() ? L10n::t(u"System default"_s) : d.label;
        // Comparing an optional with a string is false when the optional is empty, so no special
        // case is needed for having no marked speaker.
        QPushButton* row = liveDeviceRow(u"liveSpeakerRow"_s, AppGlyph::none, label, in.markedSpeaker == d.id,
                                         d.id, content);
        QIcon icon;
        // The speaker picture exists only as painting code in paintAudioBarGlyph, so it is drawn
        // into a transparent pixmap first. At 24 by 24, one grid unit is one pixel.
        icon.addPixmap([] {
            QPixmap pixmap(24, 24);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            paintAudioBarGlyph(p, QRectF(0, 0, 24, 24), AudioBarGlyph::speaker, KitPalette::currentTitle());
            return pixmap;
        }());
        row->setIcon(icon);
        QObject::connect(row, &QPushButton::clicked, content, closing(in.selectSpeaker, d.id));
        column->addWidget(row);
    }
    column->addStretch();
    QPointer<KitModalSheet> sheet = KitModalSheet::open(context, content);
    co_await signalOrGone(sheet.data(), &KitModalSheet::closed);
}

// The device sheet of either path: its lists are read first, and the sheet is not shown when the
// workspace closed meanwhile. `marks` gives the chosen microphone and the marked speaker.
template <class Service, class Marks>
QCoro::Task<> liveOpenDeviceSheet(QWidget* context, QPointer<LiveWorkspaceController> workspace,
                                  QPointer<Service> service, Marks marks)
{
    // Service must offer audioInputs, audioOutputs, selectMic and selectSpeaker. The two lists are
    // read one after the other, and the service, the screen or the workspace can go away during
    // either wait, so all of them are checked again after each one. A failed check ends the task
    // without showing anything.
    QPointer<QWidget> owner(context);
    if (!service)
        co_return;
    const QList<AudioDevice> inputs = co_await service->audioInputs();
    if (!service || !owner || !workspace || workspace->disposed())
        co_return;
    const QList<AudioDevice> outputs = co_await service->audioOutputs();
    if (!service || !owner || !workspace || workspace->disposed())
        co_return;
    LiveDeviceSheetInputs in;
    in.inputs = inputs;
    in.outputs = outputs;
    // Runs after both reads because a speaker mark may depend on which outputs are present, as it
    // does for the media path.
    std::tie(in.chosenMic, in.markedSpeaker) = marks(*service, outputs);
    // The sheet can stay open longer than the service lives, so the handlers hold guarded
    // pointers; a tap after that just closes the sheet. The selection is spawned, not awaited, so
    // closing does not wait for the device change.
    in.selectMic = [service](QString id) {
        if (service)
            spawn(service->selectMic(id));
    };
    in.selectSpeaker = [service](QString id) {
        if (service)
            spawn(service->selectSpeaker(id));
    };
    co_await showLiveDeviceSheet(owner, std::move(in));
}

} // namespace

// --- the round button --------------------------------------------------------------------------------

LiveAudioCircle::LiveAudioCircle(const AudioBarButton& button, QWidget* parent)
    : QAbstractButton(parent)
    , _button(button)
{
    // Text, enabled state and cursor are set once here and not updated later. A changed button
    // gets a new circle when _renderBottomBar rebuilds the bar.
    setObjectName(u"liveAudio_"_s + button.id);
    setText(button.label);
    setAccessibleName(button.label);
    setEnabled(button.enabled());
    setCursor(button.enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Danger is tested before active, so a button with both flags gets the danger colour.
QColor LiveAudioCircle::fill() const
{
    if (_button.danger)
        return QColor::fromRgba(kDanger);
    if (_button.active)
        return QColor::fromRgba(kActive);
    return KitPalette::theme().scheme.secondary;
}

// The width is that of the wider part: the disc with 8 pixels on each side, or the label with 4 on
// each side, so a label 90 wide asks for at least 98. The height must agree with paintEvent, which
// starts the text 4 pixels under the disc: with a text height of 17 the hint leaves 19 pixels for
// it.
QSize LiveAudioCircle::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {std::max(kDisc + 16, metrics.horizontalAdvance(text()) + 8), kDisc + 6 + metrics.height()};
}

void LiveAudioCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Has to come before the first draw call, since opacity affects only what is painted after it.
    if (!_button.enabled())
        p.setOpacity(kDimmedOpacity);
    const QRectF disc((width() - kDisc) / 2.0, 0, kDisc, kDisc);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawEllipse(disc);
    if (hasFocus()) {
        p.setPen(QPen(KitPalette::current().primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc.adjusted(-2, -2, 2, 2));
    }
    const QRectF glyph(disc.center().x() - kGlyph / 2.0, disc.center().y() - kGlyph / 2.0, kGlyph, kGlyph);
    paintAudioBarGlyph(p, glyph, _button.glyph, Qt::white);
    p.setPen(KitPalette::currentTitle());
    p.drawText(QRectF(0, kDisc + 4, width(), height() - kDisc - 4), Qt::AlignHCenter | Qt::AlignTop, text());
}

// --- the area ------------------------------------------------------------------------------------------

LiveMediaArea::LiveMediaArea(ProviderScope& scope, LiveWorkspaceController* controller,
                             LiveCockpitAreas areas, QWidget* statusStrip)
    : QObject(areas.screen)
    , _scope(scope)
    , _controller(controller)
    , _areas(areas)
    , _screen(areas.screen)
{
    _barLayout = new QVBoxLayout(_areas.bottomBarArea);
    _barLayout->setContentsMargins(0, 0, 0, 0);

    // The share button sits before the participants button.
    _shareButton = new QToolButton(_areas.appBarActions);
    _shareButton->setObjectName(u"liveShareScreenButton"_s);
    _shareButton->setAutoRaise(true);
    // The cast is unchecked, so the app bar's action area must already have a horizontal box
    // layout when this object is built.
    static_cast<QHBoxLayout*>(_areas.appBarActions->layout())->insertWidget(0, _shareButton);
    connect(_shareButton, &QToolButton::clicked, this, [this] {
        // The state is asked at the moment of the click, so the action follows what is going on
        // now and not what the button showed when last rendered.
        if (_controller->sharingScreen())
            spawn(stopScreenShare());
        else
            spawn(startScreenShare());
    });

    // The pill follows the presenter line of the status strip.
    _recPill = new QWidget(statusStrip);
    _recPill->setObjectName(u"liveRecPill"_s);
    _recPill->setAttribute(Qt::WA_StyledBackground);
    const QColor accent = QColor::fromRgba(kPillAccent);
    _recPill->setStyleSheet(
        u"#liveRecPill { background: %1; border: 1px solid %2; border-radius: 11px; }"_s.arg(
            KitPalette::tint(accent, 0.14).name(QColor::HexArgb),
            KitPalette::tint(accent, 0.35).name(QColor::HexArgb)));
    auto* pill = new QHBoxLayout(_recPill);
    pill->setContentsMargins(8, 2, 10, 2);
    pill->setSpacing(4);
    pill->addWidget(new AppIconView(
        AppGlyph::record, 14, [accent] { return accent; }, _recPill));
    auto* pillText = new KitText(
        L10n::t(u"Transcribing"_s), {.pixelSize = 12, .weight = QFont::Bold},
        [accent] { return KitPalette::textTone(accent); }, _recPill);
    pill->addWidget(pillText);
    _recPill->setAccessibleName(L10n::t(u"Transcribing"_s));
    // With the presenter line at index 1 the pill goes to index 2, and without one it goes to the
    // end. findChild also looks in nested widgets; for a line that is not directly in this layout,
    // indexOf gives -1 and the pill goes to index 0.
    if (auto* strip = qobject_cast<QHBoxLayout*>(statusStrip->layout())) {
        QWidget* presenter = statusStrip->findChild<QWidget*>(u"livePresenterLine"_s);
        const int at = presenter ? strip->indexOf(presenter) + 1 : strip->count();
        strip->insertWidget(at, _recPill);
    }
    _recPill->hide();

    _pipPage = new QWidget;
    _pipPage->setObjectName(u"livePipPage"_s);
    _pipPage->setAttribute(Qt::WA_StyledBackground);
    _pipPage->setStyleSheet(u"#livePipPage { background: black; }"_s);
    new QVBoxLayout(_pipPage);
    _pipPage->layout()->setContentsMargins(0, 0, 0, 0);

    // The share overlay is not part of the cockpit area's layout, so eventFilter has to watch for
    // resizes to keep it covering the area.
    _areas.cockpitArea->installEventFilter(this);
    // The controller keeps this callback and may call it after the area is gone. The guard is
    // tested first and the answer is then no, so recording does not get consent from a screen that
    // no longer exists.
    _controller->setRecordingConsent([this, guard = QPointer<LiveMediaArea>(this)]() -> QCoro::Task<bool> {
        if (!guard)
            co_return false;
        // Nothing after this wait reads this or the guard, so the answer can still be returned if
        // the area is destroyed while the question is open.
        const bool yes = co_await askRecordingConsent();
        co_return yes;
    });
    // The new value is ignored because the render steps read the switches they need themselves.
    // Connecting comes after all lasting widgets are made, since render() uses the share button,
    // the pill and the picture in picture page without checking them.
    for (const QString& name :
         {u"live.audio"_s, u"live.transcript"_s, u"live.screenShare"_s, u"live.video"_s})
        _scope.watch(this, mobileFeatureProvider(name), [this](bool) { render(); });
    connect(_controller, &LiveWorkspaceController::changed, this, &LiveMediaArea::render);
    render();
}

void LiveMediaArea::render()
{
    // A render can still be triggered by a switch change after the controller was disposed; its
    // state is then left unread and the screen stays as it was.
    if (_controller->disposed())
        return;
    _renderPip();
    _renderBottomBar();
    _renderShareButton();
    _renderOverlay();
    _renderStrip();
    _renderPill();
}

// --- bottom bar ----------------------------------------------------------------------------------------

void LiveMediaArea::_renderBottomBar()
{
    const LiveWorkspaceState& s = _controller->state();
    const LiveBottomBar kind =
        liveBottomBarOf({.docFullscreen = s.docFullscreen,
                         .hasMedia = s.media != nullptr,
                         .mediaProbed = s.mediaProbed,
                         .mediaState = s.media ? s.media->state() : LiveMediaState::idle,
                         .audioSwitchOn = _scope.read(mobileFeatureProvider(u"live.audio"_s))});
    // The key gathers what the bar shows: its kind, each button's label, action and flags, the
    // status text, whether audio is joined, and the language. An active button "Mute" whose action
    // has number 2 adds "|Mute2a". Anything new that _audioBar draws from state must go in here
    // too, or the bar would keep its old look.
    QString key = QString::number(int(kind));
    if (kind == LiveBottomBar::audio && s.audio) {
        const AudioBarInputs in =
            AudioBarInputs::of(*s.audio, _scope.read(mobileFeatureProvider(u"live.transcript"_s)));
        for (const AudioBarButton& b : audioBarButtons(in))
            key += u'|' + b.label + QString::number(int(b.action)) + (b.active ? u"a"_s : u""_s) +
                   (b.danger ? u"d"_s : u""_s);
        key += u'|' + audioStatusText(in) + (in.isJoined() ? u"j"_s : u""_s);
    }
    key += L10n::arabic() ? u"ar"_s : u"en"_s;
    // The key starts with a number and so is never empty, which lets the first render through. An
    // equal key is not enough when a bar is due but none exists; it is then built again.
    if (key == _barKey && (kind == LiveBottomBar::none || _bar))
        return;
    _barKey = key;
    _barKind = kind;
    // The rebuild may be running inside a click of one of this bar's own buttons, so the bar is
    // taken out and hidden now but deleted from the event loop. Deleting it here would destroy the
    // button while its signal is still being delivered.
    if (_bar) {
        _barLayout->removeWidget(_bar);
        _bar->hide();
        _bar->deleteLater();
    }
    _bar = nullptr;
    if (kind == LiveBottomBar::audio)
        _bar = _audioBar();
    else if (kind == LiveBottomBar::media)
        _bar = new LiveMediaBar(
            _controller->state().media, [this] { spawn(openMediaDevices()); },
            [this] { spawn(_controller->leaveMedia()); }, _areas.bottomBarArea);
    if (_bar) {
        _bar->setObjectName(kind == LiveBottomBar::audio ? u"liveAudioBar"_s : u"liveMediaBar"_s);
        _barLayout->addWidget(_bar);
    }
}

// Returns a bar that is not yet in a layout; _renderBottomBar names and inserts it. Without an
// audio service it is empty, and it is replaced once the service appears because the key then
// grows by the buttons and status.
QWidget* LiveMediaArea::_audioBar()
{
    auto* bar = new QWidget(_areas.bottomBarArea);
    const LiveWorkspaceState& s = _controller->state();
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    if (!s.audio)
        return bar;
    const AudioBarInputs in =
        AudioBarInputs::of(*s.audio, _scope.read(mobileFeatureProvider(u"live.transcript"_s)));
    // The stretches at both ends centre the buttons while there is room; when the window is
    // narrower than the row, it scrolls sideways instead of squeezing them.
    auto* scroll = new QScrollArea(bar);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* rowWidget = new QWidget(scroll);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    for (const AudioBarButton& b : audioBarButtons(in)) {
        auto* circle = new LiveAudioCircle(b, rowWidget);
        // The action is captured by value because b refers to an element of a temporary list that
        // is gone once the loop ends.
        connect(circle, &QAbstractButton::clicked, this,
                [this, action = b.action] { _onAudioAction(action); });
        row->addWidget(circle);
    }
    if (in.isJoined()) {
        auto* leave = KitButton::text(L10n::t(u"Leave audio"_s), rowWidget);
        leave->setIcon(AppIcon::icon(AppGlyph::phoneOff, QColor::fromRgba(LiveAudioCircle::kDanger)));
        leave->setObjectName(u"liveLeaveAudio"_s);
        leave->setStyleSheet(
            u"QPushButton { color: %1; }"_s.arg(QColor::fromRgba(LiveAudioCircle::kDanger).name()));
        connect(leave, &QPushButton::clicked, this, [this] {
            // The service is fetched at click time, since it may have been replaced or removed
            // after the bar was built; without one the click does nothing.
            if (QPointer<AudioMeetingService> mesh = _controller->state().audio)
                spawn(mesh->leave());
        });
        row->addWidget(leave);
    }
    row->addStretch();
    scroll->setWidget(rowWidget);
    // Taken after all buttons are in the row, as the hint depends on them. A scroll area does not
    // shrink to its content's height by itself, so the bar would otherwise take more room than one
    // row needs.
    scroll->setFixedHeight(rowWidget->sizeHint().height() + 4);
    column->addWidget(scroll);
    const QString status = audioStatusText(in);
    if (!status.trimmed().isEmpty()) {
        auto* line = new KitText(status, {.pixelSize = 13}, &KitPalette::mutedText, bar);
        line->setObjectName(u"liveAudioStatus"_s);
        line->setMaxLines(1);
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
    }
    return bar;
}

void LiveMediaArea::_onAudioAction(AudioBarAction action)
{
    // The check covers every action, including those handled by the controller, so nothing happens
    // without an audio service. Muting, joining, recording, settings and devices are coroutines
    // and go through spawn; toggleSpeaker is a plain call.
    QPointer<AudioMeetingService> mesh = _controller->state().audio;
    if (!mesh)
        return;
    switch (action) {
    case AudioBarAction::none:
        break;
    case AudioBarAction::toggleMute:
        spawn(mesh->toggleMute());
        break;
    case AudioBarAction::openSettings:
        spawn(mesh->openMicSettings());
        break;
    case AudioBarAction::join:
        spawn(_controller->joinAudio());
        break;
    case AudioBarAction::toggleSpeaker:
        mesh->toggleSpeaker();
        break;
    case AudioBarAction::toggleRecording:
        spawn(_controller->toggleRecording());
        break;
    case AudioBarAction::devices:
        spawn(openAudioDevices());
        break;
    }
}

// --- device sheets -------------------------------------------------------------------------------------

QCoro::Task<> LiveMediaArea::openAudioDevices()
{
    // The output list is ignored for the marks here. If the chosen speaker is no longer listed,
    // its id matches no row and none is marked.
    co_await liveOpenDeviceSheet(_screen, QPointer<LiveWorkspaceController>(_controller),
                                 QPointer<AudioMeetingService>(_controller->state().audio),
                                 [](const AudioMeetingService& mesh, const QList<AudioDevice>&) {
                                     // Marked only after an explicit choice.
                                     return std::pair{mesh.selectedInputId(), mesh.selectedOutputId()};
                                 });
}

QCoro::Task<> LiveMediaArea::openMediaDevices()
{
    co_await liveOpenDeviceSheet(
        _screen, QPointer<LiveWorkspaceController>(_controller),
        QPointer<LiveMediaController>(_controller->state().media),
        [](const LiveMediaController& media, const QList<AudioDevice>& outputs) {
            // The choice when listed, else the default device.
            return std::pair{media.selectedMicId(), media.effectiveOutputId(outputs)};
        });
}

// --- screen sharing ------------------------------------------------------------------------------------

void LiveMediaArea::_renderShareButton()
{
    const bool sharing = _controller->sharingScreen();
    // Someone who is already sharing keeps the button even when starting a share is no longer
    // allowed, as they would otherwise lose this way to stop it.
    const bool offered =
        _controller->phase() == LiveWorkspacePhase::live && (_controller->canScreenShare() || sharing);
    _shareButton->setVisible(offered);
    const QString tip = sharing ? L10n::t(u"Stop sharing"_s) : L10n::t(u"Share screen"_s);
    _shareButton->setIcon(sharing
                              ? mediaGlyphIcon(MediaGlyph::stopScreenShare, QColor::fromRgba(kStopShareRed))
                              : mediaGlyphIcon(MediaGlyph::screenShare, KitPalette::currentTitle()));
    _shareButton->setToolTip(tip);
    _shareButton->setAccessibleName(tip);
    _shareButton->setEnabled(!_controller->state().screenShareBusy);
}

QCoro::Task<> LiveMediaArea::startScreenShare()
{
    if (!_controller->canStartScreenShare())
        co_return;
    // Both sheets and the start call suspend this coroutine, and the area can be destroyed
    // meanwhile. After each wait self is tested before _controller, and that order matters:
    // _controller is a member and must not be read once self is null.
    QPointer<LiveMediaArea> self(this);
    ssCrumb(u"cockpit: share tapped"_s);
    const std::optional<ScreenShareChoice> choice =
        co_await showScreenShareStartSheet(_screen, _controller->screenCandidates());
    // An empty choice means the audience sheet was dismissed; the flow ends there and the source
    // picker is not opened.
    if (!choice || !self || _controller->disposed())
        co_return;
    ssCrumb(u"cockpit: audience scope="_s + choice->scope + u" recips="_s +
            QString::number(choice->emails.size()));
    ssCrumb(u"cockpit: opening source picker"_s);
    const std::shared_ptr<DesktopSources> sources = PlatformRegistry::instance().get<DesktopSources>();
    const std::optional<QString> source = co_await showScreenSourcePicker(_screen, sources);
    ssCrumb(u"cockpit: source picked id="_s + source.value_or(u"(cancelled)"_s));
    if (!source || !self || _controller->disposed())
        co_return;
    // An empty result means there is nothing to report. Otherwise it holds the message, which is
    // shown as a toast and then in a dialog that stays until answered.
    const std::optional<QString> failure =
        co_await _controller->startScreenShare(choice->emails, choice->scope, *source);
    if (!failure || !self || _controller->disposed())
        co_return;
    _controller->toast(*failure);
    co_await _showShareFailure(*failure);
}

// The text is taken by value so the coroutine owns its copy while the dialog is open. The labels
// are made selectable so the message can be copied.
QCoro::Task<> LiveMediaArea::_showShareFailure(QString text)
{
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Screen share failed"_s), text,
        {{L10n::t(u"OK"_s), true, ChoiceDialog::Look::text, u"liveShareFailedOk"_s}}, _screen);
    dialog->setObjectName(u"liveShareFailedDialog"_s);
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    co_await askChoice(_screen, dialog);
}

QCoro::Task<> LiveMediaArea::stopScreenShare()
{
    co_await _controller->stopScreenShare();
}

void LiveMediaArea::_renderOverlay()
{
    const LiveWorkspaceState& s = _controller->state();
    // Being connected is not enough without a room. Outside the live phase the kind is forced to
    // none, which removes an overlay left over from the meeting.
    const bool connected = s.media && s.media->state() == LiveMediaState::connected && s.media->room();
    const LiveShareOverlay kind = _controller->phase() == LiveWorkspacePhase::live
                                      ? liveShareOverlayOf(s.screenShareStatus, connected)
                                      : LiveShareOverlay::none;
    const QString key =
        QString::number(int(kind)) + s.screenShareStatus.presenterName + (L10n::arabic() ? u"ar"_s : u"en"_s);
    // The track and the busy flag are not part of the key, so an existing surface is updated in
    // place before the key is compared; putting them in the key would rebuild the surface each
    // time they change. The cast skips a panel of another type, which is replaced further down.
    // s.media is used directly, so this relies on the viewer kind being given only while
    // connected.
    if (kind == LiveShareOverlay::viewer && _overlay)
        if (auto* surface = qobject_cast<ScreenPresentingSurface*>(_overlay.data()))
            surface->setTrack(s.media->screenShareTrack());
    if (kind == LiveShareOverlay::presenter && _overlay)
        if (auto* surface = qobject_cast<ScreenPresentingSurface*>(_overlay.data()))
            surface->setStopping(s.screenShareBusy);
    if (key == _overlayKey)
        return;
    _overlayKey = key;
    _overlayKind = kind;
    // The change may come from the overlay's own stop or join button, hence the delayed deletion.
    if (_overlay) {
        _overlay->hide();
        _overlay->deleteLater();
    }
    _overlay = nullptr;
    const QString name = s.screenShareStatus.presenterName;
    QWidget* parent = _areas.cockpitArea;
    switch (kind) {
    case LiveShareOverlay::none:
        // Leaves before the geometry calls below, since there is no overlay to place.
        return;
    case LiveShareOverlay::privateNotice:
        _overlay = new ScreenSmartScreen(name, parent);
        break;
    case LiveShareOverlay::presenter:
        // The presenter's surface gets no track, but it gets the stop action and the current busy
        // flag, because the update above reached only a surface that already existed. A viewer
        // gets the track and no stop action.
        _overlay = new ScreenPresentingSurface(
            nullptr, name, true, [this] { spawn(stopScreenShare()); }, s.screenShareBusy, parent);
        break;
    case LiveShareOverlay::viewer:
        _overlay = new ScreenPresentingSurface(s.media->screenShareTrack(), name, false, {}, false, parent);
        break;
    case LiveShareOverlay::joinToView:
        _overlay = _joinToViewPanel(name);
        break;
    }
    // The overlay floats over the layout, so it is given the full area by hand and raised above
    // its siblings.
    _overlay->setGeometry(_areas.cockpitArea->rect());
    _overlay->show();
    _overlay->raise();
}

// Shown to someone who cannot see the share because media is not joined. Once joining changes the
// overlay kind, the key differs and _renderOverlay replaces this panel.
QWidget* LiveMediaArea::_joinToViewPanel(const QString& presenterName)
{
    auto* panel = new QWidget(_areas.cockpitArea);
    panel->setObjectName(u"liveJoinToView"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(
        u"#liveJoinToView { background: %1; }"_s.arg(QColor::fromRgba(kJoinToViewBackdrop).name()));
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->addStretch();
    auto* icon = new QLabel(panel);
    icon->setPixmap(mediaGlyphIcon(MediaGlyph::screenShare, Qt::white).pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    // A blank presenter name would leave a sentence without a subject, so a general one is used.
    // The name goes in through a placeholder, which lets a translation put it elsewhere in the
    // sentence.
    const QString title = presenterName.trimmed().isEmpty()
                              ? L10n::t(u"Someone is sharing their screen"_s)
                              : L10n::f(u"{0} is sharing their screen"_s, {presenterName});
    auto* heading = new KitText(
        title, {.pixelSize = 18, .weight = QFont::Bold}, [] { return QColor(Qt::white); }, panel);
    heading->setObjectName(u"liveJoinToViewTitle"_s);
    heading->setHeading(true);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto* line = new KitText(
        L10n::t(u"Join audio & video to view the shared screen."_s), {.pixelSize = 14},
        [] { return QColor(0xC8, 0xD0, 0xDA); }, panel);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    auto* join = KitButton::filled(L10n::t(u"Join to view"_s), panel);
    join->setObjectName(u"liveJoinToViewButton"_s);
    connect(join, &QPushButton::clicked, this, [this] { spawn(_controller->joinToView()); });
    column->addWidget(join, 0, Qt::AlignHCenter);
    column->addStretch();
    return panel;
}

// --- video strip, pill and picture in picture ----------------------------------------------------------

void LiveMediaArea::_renderStrip()
{
    const LiveWorkspaceState& s = _controller->state();
    const bool shown = s.media && s.media->state() == LiveMediaState::connected && !s.docFullscreen &&
                       _controller->phase() == LiveWorkspacePhase::live &&
                       _scope.read(mobileFeatureProvider(u"live.video"_s));
    // The strip is made the first time it is needed and afterwards only hidden and shown, so
    // leaving full screen does not build it again.
    if (shown && !_strip) {
        _strip = new VideoFilmstrip(
            s.media, [this](const QString& identity) { _controller->focusVideo(identity); },
            s.focusedIdentity, VideoFilmstrip::kWorkspaceHeight, _areas.cockpitArea);
        _strip->setObjectName(u"liveVideoStrip"_s);
        if (auto* column = qobject_cast<QVBoxLayout*>(_areas.cockpitArea->layout()))
            column->insertWidget(std::min(1, column->count()), _strip);
    }
    if (_strip) {
        _strip->setVisible(shown);
        _strip->setFocusedIdentity(s.focusedIdentity);
    }

    // The enlarged video takes the meeting tab's place.
    const bool enlarged = shown && s.focusedIdentity.has_value();
    // An empty key stands for no enlarged video. When the strip is hidden, enlarged turns false as
    // well, so entering full screen removes the large view and brings the tab back.
    const QString key = enlarged ? *s.focusedIdentity : QString();
    if (key == _focusedKey)
        return;
    _focusedKey = key;
    if (_focused) {
        _focused->hide();
        _focused->deleteLater();
    }
    _focused = nullptr;
    auto* column = qobject_cast<QVBoxLayout*>(_areas.cockpitArea->layout());
    // The column must hold the meeting tab as its last item. The old enlarged view may still be in
    // the layout until it is deleted, but it sits before the tab and does not upset this lookup.
    QWidget* tab = column ? column->itemAt(column->count() - 1)->widget() : nullptr;
    if (enlarged && column) {
        _focused = new FocusedVideoView(
            s.media, *s.focusedIdentity, [this] { _controller->clearFocusedVideo(); }, _areas.cockpitArea);
        _focused->setObjectName(u"liveFocusedVideo"_s);
        // Inserting at count - 1 keeps the tab last: header, strip, tab has a count of 3, so the
        // view goes to index 2 and the tab moves to 3. The tab is then hidden, and the stretch of
        // 1 lets the view take its space.
        column->insertWidget(column->count() - 1, _focused, 1);
    }
    if (tab)
        tab->setVisible(!enlarged);
}

void LiveMediaArea::_renderPill()
{
    _recPill->setVisible(_controller->phase() == LiveWorkspacePhase::live &&
                         _controller->transcriptRecording());
}

void LiveMediaArea::_renderPip()
{
    const LiveWorkspaceState& s = _controller->state();
    // Outside picture in picture there is nothing to draw, but the controller is told on each
    // render whether the mode should be armed, which is the case only in the live phase.
    if (!s.inPip) {
        _controller->syncPipArmed(_controller->phase() == LiveWorkspacePhase::live);
        return;
    }
    // The flag makes the page get its view once; later renders in this mode reuse it and just call
    // rebuild().
    if (!_pipBuilt) {
        _pipBuilt = true;
        if (s.media) {
            _pipView = new PipVideoView(s.media, _pipPage);
            _pipView->setObjectName(u"livePipVideo"_s);
            _pipPage->layout()->addWidget(_pipView);
        }
    }
    if (_pipView)
        _pipView->rebuild();
}

QCoro::Task<bool> LiveMediaArea::askRecordingConsent()
{
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Record this meeting?"_s),
        L10n::t(
            u"Your microphone will be recorded and uploaded to your organisation's server for transcription. "
            u"It is never sent to any third party."_s),
        {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"liveRecordCancel"_s},
         {L10n::t(u"Record"_s), true, ChoiceDialog::Look::text, u"liveRecordConfirm"_s}},
        _screen);
    dialog->setObjectName(u"liveRecordConsent"_s);
    // Relies on the button order given above: Cancel is 0 and Record is 1. value() gives null for
    // a missing index, in which case nothing is made bold.
    if (QPushButton* record = dialog->buttons().value(1)) {
        QFont bold = record->font();
        bold.setBold(true);
        record->setFont(bold);
    }
    const bool yes = co_await askChoice(_screen, dialog);
    co_return yes;
}

bool LiveMediaArea::eventFilter(QObject* watched, QEvent* event)
{
    // The resize event arrives after the area has its new size, so rect() is already right. The
    // event is not consumed, and the area still handles it as usual.
    if (watched == _areas.cockpitArea && event->type() == QEvent::Resize && _overlay)
        _overlay->setGeometry(_areas.cockpitArea->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
