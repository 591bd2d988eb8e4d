#pragma once

#include "domain/signature_placeholder.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// How signature placeholders look on a page of the pack reader.
namespace quorvel::placeholderpaint {

inline constexpr QRgb kSigned = 0xFF1F8E5C;
inline constexpr QRgb kDeclined = 0xFFC0392B;
inline constexpr QRgb kAwaiting = 0xFF1C7FC0;

// Green when signed, red when declined, else blue.
QColor stateColour(const SignaturePlaceholder& placeholder);
// The status line of a box without a signature image: "Declined", "Tap to sign" for the user's own,
// else "Awaiting {0}" or "Awaiting signature".
QString statusLine(const SignaturePlaceholder& placeholder, bool mine);
// The signature image of a signed box; a null image when the text is not valid base64 or no image.
QImage signatureImage(const QString& base64);
// One box filling `rect` (page pixels): white at 92%, a border in the state colour, and the signature
// with the signer's name, or the name and status line.
void paintPlaceholder(QPainter& painter, const SignaturePlaceholder& placeholder, const QRectF& rect,
                      bool mine);
// The live rectangle of the "Assign sign" tool while dragging.
void paintDragPreview(QPainter& painter, const QRectF& rect);

} // namespace quorvel::placeholderpaint
