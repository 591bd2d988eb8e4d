#pragma once

#include "core/widgets/app_glyph.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QAbstractButton;
class QPushButton;
class QToolButton;
class QWidget;

namespace quorvel {

class KitText;

// Pieces the document centre's pages share.
namespace doc_parts {

// A centred muted text filling the body (errors and empty lists).
QWidget* centredText(const QString& text, const QString& objectName);
// A centred spinner filling the body.
QWidget* centredSpinner();
// The error text with "Retry" under it.
QWidget* errorWithRetry(const QString& text, QWidget* receiver, std::function<void()> retry);
// A one-line title and an optional muted subtitle of up to two lines, for list rows.
QWidget* rowTexts(const QString& title, const QString& subtitle, bool boldTitle = false);
// A flat row that responds to a tap: a leading widget, the texts of rowTexts and an optional trailing
// widget. The row takes every tap on its parts.
QAbstractButton* tapRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
                        QWidget* parent);
// A glyph in the muted colour, for rows.
QWidget* mutedGlyph(AppGlyph glyph, double size);
// A circular badge: a text or a glyph on a tinted disc.
QWidget* circleBadge(const QString& text, const QColor& color, QWidget* parent);
QWidget* glyphBadge(AppGlyph glyph, QWidget* parent);
// A thin line between rows.
QWidget* divider();
// The trailing "more" button of a row, whose menu the caller fills.
QToolButton* menuButton(const QString& tooltip, QWidget* parent);
// A time as "d MMM yyyy" (or another pattern) with English month names, as the library shows them.
QString englishDate(const QDateTime& time, const QString& pattern);

} // namespace doc_parts

} // namespace quorvel
