#pragma once

#include "core/pack/agenda_nav_attachment.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One agenda item of the pack's navigation map: where its cover page and its attached files begin.
struct AgendaNavItem {
    int agendaIndex = 0;
    QString agendaTitle;
    int agendaStartPageNumber = 0;
    QList<AgendaNavAttachment> attachments;

    static AgendaNavItem fromJson(const QJsonObject& j);
};

} // namespace quorvel
