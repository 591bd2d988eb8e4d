/*
 * Cuts incoming bytes into records at each separator and carries the unfinished tail over to the
 * next call. Just the new data is searched, because the kept bytes hold no separator.
 */
#include "core/network/signalr/hub_record_buffer.h"

#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_protocol.h"

#include <utility>

namespace quorvel {

QList<QByteArray> HubRecordBuffer::append(const QByteArray& data)
{
    QList<QByteArray> records;
    qsizetype start = 0;
    for (qsizetype end = data.indexOf(HubProtocol::kRecordSeparator); end >= 0;
         end = data.indexOf(HubProtocol::kRecordSeparator, start)) {
        const qsizetype length = end - start;
        // Counts kept and new bytes together, before copying: with a limit of 10, 6 kept bytes and
        // 5 new ones throw.
        _refuseOver(_bytes.size() + length);
        if (!_bytes.isEmpty()) {
            _bytes.append(data.constData() + start, length);
            records.append(std::exchange(_bytes, QByteArray()));
        } else if (length > 0) {
            records.append(data.mid(start, length));
        }
        start = end + 1;
    }
    // start is now just past the last separator, or 0 if none came.
    _refuseOver(_bytes.size() + data.size() - start);
    _bytes.append(data.constData() + start, data.size() - start);
    return records;
}

void HubRecordBuffer::clear()
{
    _bytes.clear();
}

void HubRecordBuffer::_refuseOver(qsizetype recordSize)
{
    if (recordSize <= _maxRecordSize)
        return;
    clear();
    throw HubException(QStringLiteral("The server sent a message larger than %1 bytes.").arg(_maxRecordSize));
}

} // namespace quorvel
