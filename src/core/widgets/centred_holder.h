#pragma once

class QWidget;

namespace quorvel {

// A new widget holding `widget` in the middle of the space it is given, across and down.
QWidget* centredHolder(QWidget* widget);

} // namespace quorvel
