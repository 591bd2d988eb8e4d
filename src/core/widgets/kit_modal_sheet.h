#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

// A modal sheet that rises from the bottom of the window: a dimmed scrim over the whole window with a
// panel of content at the bottom, no wider than kMaxWidth. A tap on the scrim or Escape closes it; so
// does the content calling close(). The sheet deletes itself once closed.
class KitModalSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // Opens the sheet with `content` over the window of `context`.
    static KitModalSheet* open(QWidget* context, QWidget* content);

    QWidget* content() const { return _content; }
    QWidget* panel() const { return _panel; }
    // The sheet that holds `widget`, or null.
    static KitModalSheet* of(const QWidget* widget);

public Q_SLOTS:
    // Closes the sheet (once) and emits `closed`.
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KitModalSheet(QWidget* window, QWidget* content);
    void _place();

    QWidget* _panel;
    QWidget* _content;
    QPointer<QWidget> _previousFocus;
    bool _closed = false;
};

} // namespace quorvel
