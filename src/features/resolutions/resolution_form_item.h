#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quorvel {

// One item of a resolution's vote form, as the server defines it.
struct ResolutionFormItem {
    QString id;
    QString type;
    QString sectionTitle;
    QString paragraphText;
    QString question;
    bool mandatory = false;
    bool includeComment = false;
    QString commentHint;
    QStringList choices;
    QStringList rows;
    QStringList columns;

    static ResolutionFormItem fromJson(const QJsonObject& j);
};

} // namespace quorvel
