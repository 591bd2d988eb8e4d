#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

// The engine's view: holds the application's root widget and reports each drawn frame. While the
// window is still hidden a redraw renders the root into an off-screen image, so the first frame exists
// before anything is shown on screen.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget* parent = nullptr);

    void setRootView(QWidget* root);
    QWidget* rootView() const { return _root; }
    void forceRedraw();
    int framesDrawn() const { return _frames; }

Q_SIGNALS:
    void frameDrawn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _noteFrame();

    QPointer<QWidget> _root;
    int _frames = 0;
    bool _frameNoticePending = false;
};

} // namespace quorvel
