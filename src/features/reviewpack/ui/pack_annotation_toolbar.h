#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;

namespace quorvel {

class ReviewPackScreen;

// One tool of the annotation bar: its icon above its label, active in the accent colour on a pale accent
// fill, inactive in a muted grey, and greyed with a small lock when the organisation turned it off.
class PackToolButton : public QAbstractButton {
    Q_OBJECT
public:
    // The glyphs the app icon set has no shape for are drawn here.
    enum class Shape { icon, pointer, square, line, title, wand, undo, redo, lineWeight };

    PackToolButton(QString id, AppGlyph glyph, Shape shape, const QString& label, bool adminDisabled,
                   QWidget* parent);

    const QString& id() const { return _id; }
    bool adminDisabled() const { return _adminDisabled; }
    void setActive(bool active);
    bool isActive() const { return _active && !_adminDisabled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _id;
    AppGlyph _glyph;
    Shape _shape;
    QString _label;
    bool _adminDisabled;
    bool _active = false;
};

// The annotation bar at the bottom of the pack reader: tools, undo and redo, stroke width, colour and
// sharing; on a page that takes no annotations only a lock and a line saying why.
class PackAnnotationToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr QRgb kAccent = 0xFF0A7FB0;

    explicit PackAnnotationToolbar(ReviewPackScreen& screen, QWidget* parent = nullptr);

    // Builds the bar again for the reader's current page, tool, switches and histories.
    void rebuild();
    bool isLocked() const { return _locked; }
    // The server switches that show the Note ("note") and Action ("action") tools and unlock the Sign
    // ("signature") and Assign sign ("sigplaceholder") tools.
    void setSwitch(const QString& tool, bool on);
    PackToolButton* toolButton(const QString& id) const;

    // Paints one of the bar's own glyphs (undo, redo, line weight) or a tool shape into `rect`.
    static void paintShape(QPainter& painter, const QRectF& rect, PackToolButton::Shape shape,
                           const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _buildTools();
    QWidget* _buildLocked();

    ReviewPackScreen& _screen;
    QHBoxLayout* _row;
    bool _locked = false;
    bool _stickyNotes = false;
    bool _actionAnnotation = false;
    bool _esign = true;
    bool _assignPlaceholder = true;
};

} // namespace quorvel
