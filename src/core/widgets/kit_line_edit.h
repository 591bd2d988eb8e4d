#pragma once

#include "core/widgets/app_glyph.h"

class QLineEdit;
class QWidget;

namespace quorvel {

// A one-line text field of the kit: `label` is its placeholder and accessible name, `hints` tell the
// input method what is typed, an optional glyph in the muted colour stands in front.
QLineEdit* kitLineEdit(const QString& objectName, const QString& label, Qt::InputMethodHints hints,
                       QWidget* parent, AppGlyph leading = kNoGlyph, int height = 44);

} // namespace quorvel
