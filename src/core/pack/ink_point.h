#pragma once

#include <QJsonObject>

namespace quorvel {

// One point of ink: a fraction of the annotation's box or of the page (AnnotationData::pointsInBox).
struct InkPoint {
    double x = 0;
    double y = 0;

    // Each coordinate as a real number, 0 when it is not one.
    static InkPoint fromJson(const QJsonObject& j);
    QJsonObject toJson() const;

    bool operator==(const InkPoint&) const = default;
};

} // namespace quorvel
