#pragma once

#include "core/widgets/app_glyph.h"
#include "features/reviewpack/ui/review_guide_keys.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace quorvel {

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

// What the bar shows, as the reader stands now.
struct PackToolbarState {
    // The shown page takes annotations (agenda cover sheets and vote pages do not).
    bool pageAnnotatable = true;
    QString tool;
    bool drawTool = false;
    bool canUndo = false;
    bool canRedo = false;
    bool busy = false;
    QColor color;
    bool shared = false;
    // The reader may draw signature placeholders (the Assign sign tool).
    bool canPlacePlaceholders = false;
};

// The annotation bar at the bottom of the pack reader: tools, undo and redo, stroke width, colour and
// sharing; on a page that takes no annotations only a lock and a line saying why. It shows the state it
// is given and tells what the user chose through its signals.
class PackAnnotationToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr QRgb kAccent = 0xFF0A7FB0;

    explicit PackAnnotationToolbar(ReviewGuideKeys keys, QWidget* parent = nullptr);

    // Builds the bar again for `state`, the reader's current page, tool and histories.
    void rebuild(const PackToolbarState& state);
    const PackToolbarState& state() const { return _state; }
    bool isLocked() const { return _locked; }
    // The server switches that show the Note ("note") and Action ("action") tools and unlock the Sign
    // ("signature") and Assign sign ("sigplaceholder") tools.
    void setSwitch(const QString& tool, bool on);
    PackToolButton* toolButton(const QString& id) const;

    // Paints one of the bar's own glyphs (undo, redo, line weight) or a tool shape into `rect`.
    static void paintShape(QPainter& painter, const QRectF& rect, PackToolButton::Shape shape,
                           const QColor& color);

Q_SIGNALS:
    // A tool the organisation left on was chosen.
    void toolChosen(const QString& tool);
    // A tool the organisation turned off was tapped.
    void lockedToolChosen();
    void undoRequested();
    void redoRequested();
    void strokeWidthRequested();
    void colourRequested();
    void sharingToggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    QWidget* _buildTools();
    QWidget* _buildLocked();

    ReviewGuideKeys _keys;
    PackToolbarState _state;
    QHBoxLayout* _row;
    bool _locked = false;
    bool _stickyNotes = false;
    bool _actionAnnotation = false;
    bool _esign = true;
    bool _assignPlaceholder = true;
};

} // namespace quorvel
