#pragma once

#include "core/storage/saved_signature_slot.h"
#include "core/widgets/stroke_painter.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorvel {

class PreferenceStore;

// What the signature pad hands back. Strokes are normalised: x and y are fractions 0..1 of the drawing
// area, so each caller scales them to its own box.
struct SignatureResult {
    StrokeList strokes; // each with at least 2 points
    QString signerName; // "Signed by", trimmed
    bool saveForReuse = false;
    bool signAll = false; // false when sign-all was not offered
};

// The reusable signature: normalised strokes and the signer's name.
struct SavedSignature {
    StrokeList strokes;
    QString signerName;
};

// Stores `saved` in place of what was there; errors are ignored.
void saveSignature(const SavedSignatureSlot& slot, const SavedSignature& saved);
// The stored signature; none when missing, unreadable, or when no stroke has 2 points.
std::optional<SavedSignature> loadSavedSignature(const SavedSignatureSlot& slot);
// Removes the stored signature; errors are ignored.
void clearSavedSignature(const SavedSignatureSlot& slot);

// Normalised strokes drawn in black on a transparent 640 by 240 image (stretched, the area's
// proportions are not kept), as standard base64 of its PNG; empty when the image cannot be encoded.
QString renderSignatureStrokesToPngBase64(const StrokeList& strokes);
constexpr int kSignaturePngWidth = 640;
constexpr int kSignaturePngHeight = 240;

// The area the signature is drawn in: 2.2 wide for 1 high, white, with the guide line. Points closer
// than √2 pixels to the stroke's last point are skipped; a stroke needs 2 points to be kept.
class SignatureCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspect = 2.2;
    static constexpr double kMinStepSquared = 2;

    explicit SignatureCanvas(QWidget* parent = nullptr);

    // Finished strokes and the stroke being drawn, in pixels of the area.
    const StrokeList& strokes() const { return _strokes; }
    const std::optional<QList<QPointF>>& currentStroke() const { return _current; }
    bool hasInk() const;
    void clear();
    // Replaces the drawing with normalised strokes scaled to the area.
    void setNormalised(const StrokeList& strokes);
    // The finished strokes normalised and clamped to 0..1; none when the area has no size.
    std::optional<StrokeList> normalised() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void inkChanged();
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StrokeList _strokes;
    std::optional<QList<QPointF>> _current;
    // The size the strokes' pixels refer to; a new size scales them.
    QSize _drawnAt;
};

// The modal signature pad: draw, confirm the signer's name, keep the drawing for later, and — when the
// caller offers it — apply it to several documents at once.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    // signAllCount: the "Sign all {0} documents" tick shows from 2.
    SignatureDialog(const QString& signerName, int signAllCount, SavedSignatureSlot slot, QWidget* parent);

    SignatureCanvas* canvas() const { return _canvas; }
    QLineEdit* nameField() const { return _name; }
    QCheckBox* saveBox() const { return _save; }
    // Null when sign-all is not offered.
    QCheckBox* signAllBox() const { return _signAll; }
    QPushButton* clearButton() const { return _clear; }
    QPushButton* useButton() const { return _use; }
    bool hadSaved() const { return _hadSaved; }
    const std::optional<SignatureResult>& answer() const { return _answer; }

    // "Use signature".
    void _confirm();

private:
    void _maybeSeedSaved();
    void _refresh();

    SavedSignatureSlot _slot;
    SignatureCanvas* _canvas;
    QLineEdit* _name;
    QCheckBox* _save;
    QCheckBox* _signAll = nullptr;
    QPushButton* _clear;
    QPushButton* _use;
    bool _hadSaved = false;
    std::optional<StrokeList> _pendingSeed;
    bool _seeded = false;
    std::optional<SignatureResult> _answer;
};

// Opens the pad over the window of `context`. Completes with the signature, or none when it was
// cancelled, dismissed or confirmed without strokes.
QCoro::Task<std::optional<SignatureResult>> showSignatureDialog(QWidget* context, QString signerName,
                                                                int signAllCount, SavedSignatureSlot slot);

} // namespace quorvel
