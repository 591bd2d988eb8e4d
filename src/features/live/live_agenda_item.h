#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One item of a live meeting's agenda.
struct LiveAgendaItem {
    QString id;
    int orderNo = 0;
    QString title;
    int estimatedDurationMinutes = 0;

    static LiveAgendaItem fromJson(const QJsonObject& j);
};

} // namespace quorvel
