#pragma once

#include <QWidget>

namespace quorvel {

// Takes a row out of a list that is being rebuilt at once, and deletes it once control is back in the
// event loop: the list may be rebuilt from a click of one of its own buttons.
inline void dropLater(QWidget* row)
{
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

} // namespace quorvel
