#pragma once

#include <QByteArray>
#include <QList>

namespace quorvel {

// Collects the bytes a hub transport delivers and hands out the complete records (see HubProtocol).
// Each byte is looked at once, however a record is split over frames, and a record longer than the
// limit is refused before it is taken or kept, whether its separator has arrived or not: a peer must
// not make the client hold or rescan an endless record.
class HubRecordBuffer {
public:
    // Larger than any record the hubs send (a meeting's state with its agenda is well below 1 MiB).
    static constexpr qsizetype kMaxRecordSize = 16 * 1024 * 1024;

    explicit HubRecordBuffer(qsizetype maxRecordSize = kMaxRecordSize) : _maxRecordSize(maxRecordSize) {}

    // Appends `data` and returns the records it completed, without separators; empty records are
    // skipped. Throws HubException, keeping nothing, when a record (finished or not) passes the limit.
    QList<QByteArray> append(const QByteArray& data);
    void clear();

    // Bytes of the record still waiting for its separator.
    qsizetype pending() const { return _bytes.size(); }

private:
    void _refuseOver(qsizetype recordSize);

    // The start of the next record; it holds no separator.
    QByteArray _bytes;
    qsizetype _maxRecordSize;
};

} // namespace quorvel
