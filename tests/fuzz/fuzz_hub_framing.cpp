// Hub framing over any bytes in any split: the records handed out are exactly the non-empty pieces
// between separators, none holds a separator or is longer than the limit, and an unfinished record
// never grows past the limit.
#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_protocol.h"
#include "core/network/signalr/hub_record_buffer.h"

#include "fuzz_support.h"

#include <QJsonDocument>

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the frame size, the rest is the stream.
    const qsizetype frame = 1 + data[0] % 64;
    const QByteArray stream = fuzz::bytes(data + 1, size - 1);
    constexpr qsizetype kLimit = 256;

    HubRecordBuffer buffer(kLimit);
    QList<QByteArray> records;
    bool refused = false;
    for (qsizetype at = 0; at < stream.size() && !refused; at += frame) {
        try {
            records += buffer.append(stream.mid(at, frame));
        } catch (const HubException&) {
            refused = true;
        }
        if (buffer.pending() > kLimit)
            fuzz::fail("an unfinished record passed the limit");
    }
    for (const QByteArray& record : std::as_const(records)) {
        if (record.isEmpty() || record.contains(HubProtocol::kRecordSeparator))
            fuzz::fail("a record is empty or holds a separator");
        if (record.size() > kLimit)
            fuzz::fail("a record longer than the limit was taken");
        QJsonDocument::fromJson(record);
    }
    if (refused)
        return 0;
    QList<QByteArray> expected = stream.split(HubProtocol::kRecordSeparator);
    const QByteArray rest = expected.takeLast();
    expected.removeAll(QByteArray());
    if (records != expected || buffer.pending() != rest.size())
        fuzz::fail("the records differ from the pieces between separators");
    return 0;
}
