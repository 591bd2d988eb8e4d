#pragma once

#include "core/platform/share.h"

#include <QFile>
#include <QList>

namespace quorvel::testing {

// Takes the desktop's place for sharing: records what it is handed (a file with the bytes it held at
// that moment) and opens nothing. `accept` false answers as a desktop that refused.
class RecordingShare : public Share {
public:
    struct Shared {
        QString text;
        QString subject;
        QString path;
        QString mimeType;
        QByteArray bytes;
    };
    QList<Shared> shared;
    bool accept = true;

    QCoro::Task<bool> shareText(QString text, QString subject) override
    {
        shared.append({text, subject, {}, {}, {}});
        co_return accept;
    }
    QCoro::Task<bool> shareFile(QString path, QString mimeType, QString subject) override
    {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        shared.append({{}, subject, path, mimeType, bytes});
        co_return accept;
    }
};

} // namespace quorvel::testing
