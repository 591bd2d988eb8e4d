#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace quorvel {

class LiveMediaController;
class ParticipantTile;

// One participant enlarged, with a "Back to agenda" pill at the top trailing corner. When the
// participant is gone from the room (or presents only a screen), it shows an empty panel and, once that
// is drawn, calls `onBack` so that the owner drops the focus.
class FocusedVideoView : public QWidget {
    Q_OBJECT
public:
    FocusedVideoView(LiveMediaController* controller, QString identity, std::function<void()> onBack,
                     QWidget* parent = nullptr);

    ParticipantTile* tile() const { return _tile; }
    QPushButton* backButton() const { return _back; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuild();
    void _layOut();

    LiveMediaController* _controller;
    QString _identity;
    std::function<void()> _onBack;
    ParticipantTile* _tile = nullptr;
    QPushButton* _back;
    bool _backAsked = false;
};

} // namespace quorvel
