#pragma once

#include "core/widgets/app_glyph.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// The body of the signature lists: a spinner while they load, else a scrolling column of cards or of
// one empty view (a large icon and a centred text, scrolling like the list it stands for).
class SignatureListBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 900;

    explicit SignatureListBody(QWidget* parent = nullptr);

    void showSpinner();
    // A fresh, empty list column shown in place of what was there.
    QVBoxLayout* showList();
    // A list column holding only the empty view.
    void showEmpty(AppGlyph icon, const QString& text);

    bool isSpinning() const { return _spinning; }
    // The empty view's text, or empty while none is shown.
    QString emptyText() const { return _emptyText; }
    QWidget* current() const { return _current; }

private:
    void _replace(QWidget* next);

    QVBoxLayout* _layout;
    QPointer<QWidget> _current;
    bool _spinning = false;
    QString _emptyText;
};

} // namespace quorvel
