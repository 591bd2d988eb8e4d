#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace quorvel::testing {

// What assistive tools would miss under `root`, read from the in-process accessibility tree (no bus
// needed), one line per offender: an interactive element without a name or without a press, toggle or
// menu action; a shown text without a name; a Tab stop without a role of its own; a checkable
// control or a tab that does not report its state. Hidden parts of the tree are skipped.
QStringList accessibilityOffenders(QWidget* root);

// Fails the running test with the list of offenders when there are any. Returns whether there were
// none, so a caller can stop early.
bool expectAccessible(QWidget* root);

// The widgets that Tab visits under `root`, driven by real key presses from the first one, in order,
// until it comes back round or leaves `root`. The window must be shown and active.
QList<QWidget*> tabPath(QWidget* root);

// Whether `root`'s Tab path reaches every visible control that takes focus and nothing else, in
// reading order (top to bottom, then from the start side: left in left-to-right, right in
// right-to-left). Fails the running test with the faults when not.
bool expectTabOrderFollowsLayout(QWidget* root);

// One line that names a widget in a failure message: class, object name, accessible role and name.
QString describe(QWidget* widget);

} // namespace quorvel::testing
