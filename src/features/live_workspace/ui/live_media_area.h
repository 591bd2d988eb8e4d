#pragma once

#include "features/live_workspace/live_media_rules.h"
#include "features/live_workspace/ui/live_cockpit.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QToolButton;
class QVBoxLayout;

namespace quorvel {

class KitText;
class LiveWorkspaceController;
class PipVideoView;
class ProviderScope;
class VideoFilmstrip;

// One round button of the audio bar: a 46-pixel disc with a white glyph and the label under it; red for
// danger, green when active, else grey; dimmed to 45 % and inert without an action.
class LiveAudioCircle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDisc = 46;
    static constexpr int kGlyph = 22;
    static constexpr QRgb kDanger = 0xFFB3261E;
    static constexpr QRgb kActive = 0xFF1F7D32;

    LiveAudioCircle(const AudioBarButton& button, QWidget* parent = nullptr);
    const AudioBarButton& button() const { return _button; }
    QColor fill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioBarButton _button;
};

// The workspace's sound, video and screen sharing in the cockpit's areas: the bottom bar (the audio
// bar of the mesh or the media room's bar), the two device sheets, the share button of the app bar, the
// share overlay over the cockpit's body, the video strip, the "Transcribing" pill of the status strip
// and the picture-in-picture page. Every change of the workspace brings it up to date.
class LiveMediaArea : public QObject {
    Q_OBJECT
public:
    static constexpr QRgb kStopShareRed = 0xFFE5484D;
    static constexpr QRgb kJoinToViewBackdrop = 0xFF10151C;
    static constexpr QRgb kPillAccent = 0xFF0A7FB0;

    LiveMediaArea(ProviderScope& scope, LiveWorkspaceController* controller, LiveCockpitAreas areas,
                  QWidget* statusStrip);

    LiveBottomBar bottomBarKind() const { return _barKind; }
    QWidget* pipPage() const { return _pipPage; }
    QToolButton* shareButton() const { return _shareButton; }
    QWidget* recPill() const { return _recPill; }
    // The view over the cockpit's body while someone shares, else null.
    QWidget* shareOverlay() const { return _overlay; }
    LiveShareOverlay shareOverlayKind() const { return _overlayKind; }
    VideoFilmstrip* videoStrip() const { return _strip; }
    // The enlarged video in place of the meeting tab, else null.
    QWidget* focusedVideo() const { return _focused; }

    // The device sheets of both paths; each completes when its sheet closes.
    QCoro::Task<> openAudioDevices();
    QCoro::Task<> openMediaDevices();
    // The share button's flows.
    QCoro::Task<> startScreenShare();
    QCoro::Task<> stopScreenShare();
    // The consent dialog of the mesh's recording; true when the user chose "Record".
    QCoro::Task<bool> askRecordingConsent();

    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _renderBottomBar();
    QWidget* _audioBar();
    void _onAudioAction(AudioBarAction action);
    void _renderShareButton();
    void _renderOverlay();
    QWidget* _joinToViewPanel(const QString& presenterName);
    void _renderStrip();
    void _renderPill();
    void _renderPip();
    QCoro::Task<> _showShareFailure(QString text);

    ProviderScope& _scope;
    LiveWorkspaceController* _controller;
    LiveCockpitAreas _areas;
    QWidget* _screen;
    QVBoxLayout* _barLayout;
    QPointer<QWidget> _bar;
    LiveBottomBar _barKind = LiveBottomBar::none;
    QString _barKey;
    QToolButton* _shareButton;
    QPointer<QWidget> _overlay;
    LiveShareOverlay _overlayKind = LiveShareOverlay::none;
    QString _overlayKey;
    VideoFilmstrip* _strip = nullptr;
    QPointer<QWidget> _focused;
    QString _focusedKey;
    QWidget* _recPill;
    QWidget* _pipPage;
    PipVideoView* _pipView = nullptr;
    bool _pipBuilt = false;
};

} // namespace quorvel
