#pragma once

#include "core/util/json_read.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

// Long list answers read straight from their text, one record at a time, without decoding the whole
// answer into a tree first: the tree of a 10,000-meeting feed takes several times the answer's size
// and most of the time spent reading it. A record's reader is the same table of json:: calls as for the
// tree, written once as a template over the object it reads (QJsonObject or ScannedObject), so both
// give the same record.
//
// A scan checks every value of the text, also those no reader asks for. Whatever it does not take
// (text that is not JSON as it reads it, a key given twice, a value of a shape its readers leave to the
// tree) declines the whole scan; the caller then decodes the answer as any other, so the outcome is
// always the tree's.
namespace quorvel::json {

// Room behind a text that lets a scan read it where it is; a text without it is copied first.
inline constexpr qsizetype kScanTailRoom = 64;

// Thrown inside a scan to decline it.
struct ScanDeclined {};

// The values of one scanned record, in the order the text gives them (an object's members follow it,
// each value's own members before the next value).
struct ScanNode {
    QJsonValue::Type type = QJsonValue::Undefined;
    bool isInteger = false; // a number written as a whole number that fits in qint64
    bool flag = false;
    qint64 integer = 0;
    double number = 0;
    std::string_view text;  // a string's characters, unescaped UTF-8
    std::string_view key;   // the key of an object's member
    quint32 firstChild = 0; // lists and objects: their elements or members in `ScanArena::children`
    quint32 childCount = 0;
};

struct ScanArena {
    std::vector<ScanNode> nodes;
    std::vector<quint32> children;
    std::vector<quint32> pending; // values of the lists and objects still being read

    void clear()
    {
        nodes.clear();
        children.clear();
        pending.clear();
    }
};

class ScannedObject;

// One value of a scanned record; reads as a QJsonValue does.
class ScannedValue {
public:
    ScannedValue() = default;
    ScannedValue(const ScanArena* arena, quint32 node) : _node(&arena->nodes[node]), _arena(arena) {}

    QJsonValue::Type type() const { return _node ? _node->type : QJsonValue::Undefined; }
    bool isString() const { return type() == QJsonValue::String; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isUndefined() const { return type() == QJsonValue::Undefined; }
    bool isArray() const { return type() == QJsonValue::Array; }
    bool isObject() const { return type() == QJsonValue::Object; }

    QString toString() const;
    bool toBool() const { return isBool() && _node->flag; }
    double toDouble() const;
    // As QJsonValue::toInteger: a whole number that qint64 holds exactly, else `fallback`.
    qint64 toInteger(qint64 fallback = 0) const;
    // The elements of a list; none for any other value.
    std::vector<ScannedValue> toArray() const;

private:
    friend class ScannedObject;
    const ScanNode* _node = nullptr;
    const ScanArena* _arena = nullptr;
};

// One scanned object: a record, or an object inside one.
class ScannedObject {
public:
    explicit ScannedObject(const ScannedValue& object);

    // The value under `key`; undefined when the object lacks it.
    ScannedValue member(const char* key) const;
    // The value of the first key that is present and not null.
    ScannedValue value(Keys keys) const;

private:
    ScannedValue _object;
};

// The json:: readers for scanned records; see json_read.h and json_shared_text.h for their rules.
QString text(const ScannedValue& v);
QString text(const ScannedObject& j, Keys keys);
QString sharedText(const ScannedObject& j, Keys keys);
QStringList textList(const ScannedObject& j, Keys keys);
QStringList sharedTextList(const ScannedObject& j, Keys keys);
bool flag(const ScannedObject& j, Keys keys, FlagText rule = FlagText::JsonTrueOnly);
qint64 integer(const ScannedObject& j, Keys keys, NumberText rule = NumberText::Parsed);
QDateTime date(const ScannedObject& j, Keys keys);
QDateTime localDate(const ScannedObject& j, Keys keys);

template <class T> using ScannedReader = T (*)(const ScannedObject&);

template <class T> QList<T> objects(const ScannedObject& j, Keys keys, ScannedReader<T> read)
{
    QList<T> out;
    for (const ScannedValue& e : j.value(keys).toArray()) {
        if (e.isObject())
            out.append(read(ScannedObject(e)));
    }
    return out;
}

struct ScanCursor;

// One member of the scanned answer's top-level object, as the scan reaches it. What a reader does not
// take from it is checked and skipped.
class ScannedMember {
public:
    explicit ScannedMember(ScanCursor* cursor) : _cursor(cursor) {}

    // A record read by `read` from each object of the member's list, in order; other elements are
    // checked and skipped, and anything but a list gives no records. `elements`, when given, receives
    // the number of elements of the list (0 for anything else).
    template <class T> QList<T> objects(ScannedReader<T> read, qsizetype* elements = nullptr)
    {
        QList<T> out;
        // A list of anything but objects reads into no records: what is reserved for it stays within
        // the memory the answer's text may take as records (four times its size).
        const auto reserve = [&](qsizetype size, std::size_t textBytes) {
            out.reserve(qMin(size, qsizetype(textBytes * kMaxRecordBytesPerTextByte / sizeof(T))));
        };
        const qsizetype count = _eachObject(reserve, [&](const ScannedObject& o) { out.append(read(o)); });
        if (elements)
            *elements = count;
        return out;
    }
    // The member's value; valid until the scan goes on to the next member.
    ScannedValue value();

    bool taken() const { return _taken; }

private:
    // Tells `reserve` how many elements the list has, then hands each object to `read`.
    static constexpr std::size_t kMaxRecordBytesPerTextByte = 4;

    qsizetype _eachObject(const std::function<void(qsizetype elements, std::size_t textBytes)>& reserve,
                          const std::function<void(const ScannedObject&)>& read);

    ScanCursor* _cursor;
    bool _taken = false;
};

// Scans the JSON object that `text` holds, handing each of its members to `read` with its unescaped
// key. False when the scan was declined: what `read` built from it is then not to be used.
bool scanObject(const QByteArray& text,
                const std::function<void(std::string_view key, ScannedMember& member)>& read);

} // namespace quorvel::json
