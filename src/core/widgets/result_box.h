#pragma once

#include <QWidget>

namespace quorvel {

class AppIconView;
class KitText;

// A rounded box that tells how an attempt ended: a check and the text in green on a pale green fill for
// a success, a warning sign and the text in the danger colours for a failure.
class ResultBox : public QWidget {
    Q_OBJECT
public:
    explicit ResultBox(QWidget* parent = nullptr);

    KitText* label() const { return _text; }
    bool isSuccess() const { return _success; }
    void present(bool success, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _tone() const;

    AppIconView* _icon;
    KitText* _text;
    bool _success = true;
};

} // namespace quorvel
