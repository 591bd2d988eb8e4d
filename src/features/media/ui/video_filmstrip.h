#pragma once

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace quorvel {

class KitText;
class LiveMediaController;
class ParticipantTile;

// A band of compact participant tiles, in the controller's order, scrolling sideways; "Connecting…"
// while nobody is there. The focused participant's tile carries an accent outline; a tap on any tile
// calls `onFocus` with its identity. It follows every change of the controller.
class VideoFilmstrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr double kFocusOutline = 2.5;
    static constexpr int kWorkspaceHeight = 96;

    VideoFilmstrip(LiveMediaController* controller, std::function<void(const QString&)> onFocus,
                   std::optional<QString> focusedIdentity, int height = kWorkspaceHeight,
                   QWidget* parent = nullptr);

    void setFocusedIdentity(std::optional<QString> identity);
    // The tiles shown, in order.
    QList<ParticipantTile*> tiles() const;
    // The tile's size for the band's height: four thirds as wide as high, the band less the gaps.
    static QSizeF tileSize(int bandHeight);

private:
    void _rebuild();

    LiveMediaController* _controller;
    std::function<void(const QString&)> _onFocus;
    std::optional<QString> _focused;
    KitText* _connecting;
    QScrollArea* _scroll;
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    QHash<QString, ParticipantTile*> _byIdentity;
};

} // namespace quorvel
