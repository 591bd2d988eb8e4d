#include "core/network/signalr/hub_record_buffer.h"

#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_protocol.h"

namespace quorvel {

QList<QByteArray> HubRecordBuffer::append(const QByteArray& data)
{
    QList<QByteArray> records;
    _bytes += data;
    qsizetype start = 0;
    for (qsizetype end = _bytes.indexOf(HubProtocol::kRecordSeparator, _scanned); end >= 0;
         end = _bytes.indexOf(HubProtocol::kRecordSeparator, start)) {
        if (end > start)
            records.append(_bytes.mid(start, end - start));
        start = end + 1;
    }
    _bytes.remove(0, start);
    _scanned = _bytes.size();
    if (_bytes.size() > _maxRecordSize) {
        clear();
        throw HubException(
            QStringLiteral("The server sent a message larger than %1 bytes.").arg(_maxRecordSize));
    }
    return records;
}

void HubRecordBuffer::clear()
{
    _bytes.clear();
    _scanned = 0;
}

} // namespace quorvel
