#pragma once

#include "core/pack/annotation_data.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// One annotation or private note on a pack page, as the server lists it, or built on this device
// from a request body while the change waits in the offline queue.
struct PackAnnotation {
    QString id;
    int pageNo = 0;
    // "ink", "highlight", "line", "text", "note", ...; "note" is also the type of private notes.
    QString annotationType = QStringLiteral("note");
    QString visibility = QStringLiteral("private");
    bool isShared = false;
    // The box in page fractions, origin top-left; none where the server gave none.
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    QString noteText;
    QString createdByName;
    // Local time; invalid when missing or not readable.
    QDateTime annotatedOn;
    AnnotationData data;
    // Built from a change still waiting in the offline queue.
    bool pendingSync = false;

    // Never fails on missing or mistyped values.
    static PackAnnotation fromJson(const QJsonObject& j);
};

} // namespace quorvel
