#pragma once

#include <QWidget>

namespace quorvel {

class KitText;

// A failure told in place: the text in the danger colour on a pale red panel with a red edge. Hidden
// while its text is empty.
class KitErrorPanel : public QWidget {
    Q_OBJECT
public:
    explicit KitErrorPanel(QWidget* parent = nullptr);

    QString text() const;
    // Shows the panel with `text`; empty text hides it.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitText* _text;
};

} // namespace quorvel
