#pragma once

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// One column of content, no wider than `maxWidth`, centred in the width it is given, with padding
// around it. Its height follows its content's height for the width.
class CenteredColumn : public QWidget {
    Q_OBJECT
public:
    CenteredColumn(int maxWidth, QMargins padding = {}, QWidget* parent = nullptr);

    // The column to fill, and the widget that holds it (the parent for the column's items).
    QVBoxLayout* column() const { return _column; }
    QWidget* host() const { return _host; }

private:
    QWidget* _host;
    QVBoxLayout* _column;
};

} // namespace quorvel
