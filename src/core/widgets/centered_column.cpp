/*
 * Centres a width-limited host widget between two stretches and leaves its zero-margin column for
 * callers to fill.
 */
#include "core/widgets/centered_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

CenteredColumn::CenteredColumn(int maxWidth, QMargins padding, QWidget* parent)
    : QWidget(parent)
    , _host(new QWidget(this))
    , _column(new QVBoxLayout(_host))
{
    _host->setMaximumWidth(maxWidth);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Stretchable space on both sides takes what the column cannot.
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(padding);
    centre->setSpacing(0);
    centre->addStretch(0);
    // Only the host has a stretch factor, so it grows first: with a maximum of 600 in 1000 free
    // pixels, 200 stay on each side.
    centre->addWidget(_host, 1);
    centre->addStretch(0);
}

} // namespace quorvel
