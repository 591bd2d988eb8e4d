#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class AppIconView;
class KitText;

// The bottom bar of signing mode: how many of the user's signatures are done, with "Next signature"
// while some are not, else "Done".
class SignOnlyBar : public QWidget {
    Q_OBJECT
public:
    explicit SignOnlyBar(QWidget* parent = nullptr);

    // total: the user's placeholders here; done: how many of them are signed.
    void setCounts(int total, int done);
    QString text() const;
    QPushButton* button() const { return _button; }
    bool allDone() const { return _total >= 1 && _done >= _total; }

Q_SIGNALS:
    void finished();
    void next();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _onPressed();

    AppIconView* _icon = nullptr;
    KitText* _text;
    QPushButton* _button;
    int _total = 0;
    int _done = 0;
};

} // namespace quorvel
