#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// A file attached to an agenda item, and the pack page on which it begins.
struct AgendaNavAttachment {
    QString fileName;
    int startPageNumber = 0;
    // A vote sheet rather than a document: its pages are not annotated.
    bool isVoteEntry = false;

    static AgendaNavAttachment fromJson(const QJsonObject& j);
};

} // namespace quorvel
