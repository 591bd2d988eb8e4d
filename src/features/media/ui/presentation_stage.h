#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class MediaStreamTrack;
struct RoomParticipant;
class ScreenPresentingSurface;
enum class MediaGlyph;

// A round, half-transparent black button with a white icon and a tooltip.
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIcon = 22;
    static constexpr int kPadding = 9;

    RoundIconButton(MediaGlyph glyph, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kIcon + 2 * kPadding, kIcon + 2 * kPadding}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MediaGlyph _glyph;
};

// A guest call's stage: the shared screen inset with rounded corners, a strip of people's tiles over its
// bottom, and a button that opens the presentation full screen.
class PresentationStage : public QWidget {
    Q_OBJECT
public:
    using TileBuilder = std::function<QWidget*(const std::shared_ptr<RoomParticipant>&, QWidget* parent)>;
    static constexpr int kInset = 6;
    static constexpr int kRadius = 12;
    static constexpr int kStripMargin = 8;
    static constexpr int kLandscapeStrip = 60;
    static constexpr int kLandscapeTile = 86;
    static constexpr int kPortraitStrip = 78;
    static constexpr int kPortraitTile = 110;

    PresentationStage(std::shared_ptr<MediaStreamTrack> track, QList<std::shared_ptr<RoomParticipant>> people,
                      TileBuilder tileBuilder, QString title, bool unused = false, QWidget* parent = nullptr);

    ScreenPresentingSurface* surface() const { return _surface; }
    QWidget* strip() const { return _strip; }
    QList<QWidget*> tiles() const { return _tiles; }
    RoundIconButton* fullScreenButton() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _layOut();

    std::shared_ptr<MediaStreamTrack> _track;
    QString _title;
    ScreenPresentingSurface* _surface;
    QWidget* _strip = nullptr;
    QList<QWidget*> _tiles;
    RoundIconButton* _full;
};

// The presentation on a black page over the whole window; a tap shows or hides its exit button.
class FullscreenPresentation : public QDialog {
    Q_OBJECT
public:
    FullscreenPresentation(std::shared_ptr<MediaStreamTrack> track, QString title, QWidget* parent = nullptr);
    RoundIconButton* exitButton() const { return _exit; }
    ScreenPresentingSurface* surface() const { return _surface; }
    bool controlsShown() const { return _controlsShown; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _toggleControls();

    ScreenPresentingSurface* _surface;
    RoundIconButton* _exit;
    bool _controlsShown = true;
};

// Opens the presentation full screen; completes when it is closed.
QCoro::Task<> showFullscreenPresentation(QWidget* context, std::shared_ptr<MediaStreamTrack> track,
                                         QString title);

} // namespace quorvel
