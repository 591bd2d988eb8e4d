#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace quorvel {

class Clock;
class ClockTimer;

// The people search of the schedule form and the add-invitees sheet: each change of the text waits for
// a pause in typing, then asks for at most `limit` people matching the trimmed text. An empty text
// empties the results without asking. An answer that comes after a newer search started is dropped,
// so the results always belong to the latest text.
class PersonSearch : public QObject {
    Q_OBJECT
public:
    using Ask = std::function<QCoro::Task<QList<ChatContact>>(QString query, int limit)>;

    PersonSearch(Ask ask, int limit, Clock& clock, QObject* parent = nullptr);

    // Restarts the pause with `text`.
    void setText(const QString& text);
    const QList<ChatContact>& results() const { return _results; }
    bool isSearching() const { return _searching; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _run();

    Ask _ask;
    int _limit;
    ClockTimer* _timer;
    QString _text;
    QList<ChatContact> _results;
    bool _searching = false;
    int _asked = 0;
};

} // namespace quorvel
