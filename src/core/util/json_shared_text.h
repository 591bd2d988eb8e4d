#pragma once

#include "core/util/json_read.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel::json {

// While one is alive on a thread, sharedText and sharedTextList on that thread hand out one shared copy
// of each text they have already met: the records of a long list then share the words that recur in
// every record (names, places, status words) instead of holding one copy each. Without one they read
// as text and textList.
class TextSharing {
public:
    TextSharing();
    ~TextSharing();
    TextSharing(const TextSharing&) = delete;
    TextSharing& operator=(const TextSharing&) = delete;

    // The copy of `text` met first while this sharing is alive.
    QString share(QString text);

private:
    QSet<QString> _texts;
    TextSharing* _outer;
};

// The shared copy of a text (of each text of a list) while a sharing is alive on this thread.
QString shared(QString text);
QStringList shared(QStringList texts);

QString sharedText(const QJsonObject& j, Keys keys);
QStringList sharedTextList(const QJsonObject& j, Keys keys);

} // namespace quorvel::json
