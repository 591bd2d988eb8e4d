#pragma once

#include "core/pack/pack_annotation.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class KitText;

// The name of an annotation type as the reader's sheets and lists show it (looked up).
QString annotationTypeLabel(const QString& type);

// The small picture of an annotation type: highlighter, square, freehand stroke, line, underlined letter,
// letter T, pen, pointer mark or sticky note, in `color`.
class AnnotationTypeIcon : public QWidget {
    Q_OBJECT
public:
    AnnotationTypeIcon(QString type, QColor color, int size, QWidget* parent = nullptr);
    const QString& type() const { return _type; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _type;
    QColor _color;
};

// A row of a sheet's list: an icon, a title on one line, a muted subtitle and an optional trailing widget;
// the whole row taps.
QWidget* sheetRow(QWidget* icon, const QString& title, const QString& subtitle, QWidget* trailing,
                  std::function<void()> onTap, QWidget* parent);
// A thin line between rows.
QWidget* sheetDivider(QWidget* parent);

// The details of one annotation: its type, page, sharing and author, its note text, and, for the user's
// own annotation, the actions "Edit note text" (notes), "Edit text" (texts), the sharing switch and
// "Delete". `chosen` gets "note", "text", "share" or "delete".
class AnnotationDetailsSheet : public QWidget {
    Q_OBJECT
public:
    AnnotationDetailsSheet(const PackAnnotation& annotation, bool mine, QColor accent,
                           QWidget* parent = nullptr);
    // "Page {0} • Shared • author".
    static QString subtitleOf(const PackAnnotation& annotation);

Q_SIGNALS:
    void chosen(const QString& action);
};

// "Show annotations": all, mine, and one entry per other author; the current filter is checked.
class AnnotationFilterSheet : public QWidget {
    Q_OBJECT
public:
    AnnotationFilterSheet(const QString& current, const QStringList& authors, QWidget* parent = nullptr);

Q_SIGNALS:
    void chosen(const QString& filter);
};

} // namespace quorvel
