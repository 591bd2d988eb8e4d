#pragma once

#include "core/diag/diag.h"

#include <QObject>
#include <QStringList>
#include <QTime>

namespace quorvel {

class Clock;

// The application's one in-memory log of short event lines: the newest kMaxLines, oldest first, each
// "HH:MM:SS.mmm  [tag]  event  detail". Secrets in the event or detail are masked before they are kept,
// after overlong fields are cut (between whole characters).
// Everything runs on the UI thread (diag() hands lines written elsewhere to it); listeners hear of every
// change through `changed`.
class DiagLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLines = 2000;
    // An event or detail is cut to this many characters before it is masked and kept: details carry
    // texts from servers (a hub's method name, a failure's message) whose length nobody bounds.
    static constexpr qsizetype kMaxFieldLength = 2000;

    static DiagLog& instance();

    void log(const QString& tag, const QString& event, const QString& detail = {});
    // A line written earlier (on another thread, at `writtenAtMs` since the epoch) and added now: it
    // carries the time it was written.
    void logWrittenAt(qint64 writtenAtMs, const QString& tag, const QString& event, const QString& detail);

    // Copies: later changes to the log do not reach them.
    QStringList lines() const { return _lines; }
    QStringList linesNewestFirst() const;
    // All lines, oldest first, joined by "\n", without a trailing line feed.
    QString dump() const;
    qsizetype size() const { return _lines.size(); }
    void clear();

    // Grows by one on every change of the lines.
    qint64 changeCount() const { return _changeCount; }

    // Where the time of a line comes from (its local time of day); tests put a manual clock here.
    // Null, the default, reads the wall clock directly.
    void setClock(const Clock* clock) { _clock = clock; }

    // The line as it is kept, without masking.
    static QString formatLine(const QTime& time, const QString& tag, const QString& event,
                              const QString& detail);

Q_SIGNALS:
    void changed(qint64 changeCount);

private:
    DiagLog() = default;
    void _changed();

    QStringList _lines;
    qint64 _changeCount = 0;
    const Clock* _clock = nullptr;
};

} // namespace quorvel
