/*
 * Builds a frameless scroll area that holds one content column, centred and no wider than
 * kMaxWidth, for pages to fill.
 */
#include "features/help/help_scroll_body.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPadding = 16;

} // namespace

HelpScrollBody::HelpScrollBody(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxWidth);
    _column = new QVBoxLayout(column);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Below its cap the column's factor 1 takes all the room from the zero-factor stretches; past
    // the cap, both sides share the rest evenly.
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    setWidget(content);
}

} // namespace quorvel
