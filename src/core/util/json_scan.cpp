#include "core/util/json_scan.h"

#include "core/util/json_rules.h"
#include "core/util/json_shared_text.h"

// The parser's development checks, on in any build without NDEBUG, abort the program on a text nested
// deeper than the parser was prepared for, where the released code reads on; the scan declines such
// text itself. Every build reads text as the released one does.
#define SIMDJSON_DEVELOPMENT_CHECKS 0
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quorvel::json {

namespace ondemand = simdjson::ondemand;

static_assert(kScanTailRoom >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// Answers nest a few levels; deeper text is left to the tree, whose own limit is its own.
constexpr std::size_t kMaxDepth = 64;

template <class T, class Result> T take(Result&& result)
{
    T out{};
    if (std::forward<Result>(result).get(out) != simdjson::SUCCESS)
        throw ScanDeclined{};
    return out;
}

quint32 appendNode(ScanArena& arena, QJsonValue::Type type, std::string_view key)
{
    ScanNode& node = arena.nodes.emplace_back();
    node.type = type;
    node.key = key;
    return quint32(arena.nodes.size() - 1);
}

// A list's or an object's values, gathered from `from` on in the pending ones, become its children.
void closeContainer(ScanArena& arena, quint32 at, std::size_t from)
{
    ScanNode& node = arena.nodes[at];
    node.firstChild = quint32(arena.children.size());
    node.childCount = quint32(arena.pending.size() - from);
    arena.children.insert(arena.children.end(), arena.pending.begin() + std::ptrdiff_t(from),
                          arena.pending.end());
    arena.pending.resize(from);
}

// An object whose text gives a key twice is left to the tree, which keeps the last value.
void declineRepeatedKeys(const ScanArena& arena, const ScanNode& object)
{
    if (object.childCount < 2)
        return;
    std::array<std::string_view, 64> few;
    std::vector<std::string_view> many;
    std::string_view* keys = few.data();
    if (object.childCount > few.size()) {
        many.resize(object.childCount);
        keys = many.data();
    }
    for (quint32 i = 0; i < object.childCount; ++i)
        keys[i] = arena.nodes[arena.children[object.firstChild + i]].key;
    std::sort(keys, keys + object.childCount);
    if (std::adjacent_find(keys, keys + object.childCount) != keys + object.childCount)
        throw ScanDeclined{};
}

// A key as written, which is the key itself when it has no escape (the text is checked as JSON before
// it is read: the closing quote is there). Keys with escapes are left to the tree.
std::string_view plainKey(ondemand::raw_json_string key)
{
    const char* const start = key.raw();
    const char* end = start;
    while (*end != '"') {
        if (*end == '\\')
            throw ScanDeclined{};
        ++end;
    }
    return {start, std::size_t(end - start)};
}

// A string's characters as written, between its quotes, when it has no escape; a null view when it has
// one and must be unescaped. Taken where they are, they need no copy.
std::string_view plainString(std::string_view token)
{
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    if (token.size() < 2 || token.front() != '"' || token.back() != '"')
        throw ScanDeclined{};
    const std::string_view text = token.substr(1, token.size() - 2);
    if (text.find('\\') != std::string_view::npos)
        return {};
    return text;
}

// Whether a number's text has no digit but 0 before its exponent.
bool writesZero(std::string_view number)
{
    for (const char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

// Reads one value and everything inside it into the arena, checking it whole.
void capture(ondemand::value value, std::string_view key, ScanArena& arena, std::size_t depth)
{
    if (depth > kMaxDepth)
        throw ScanDeclined{};
    switch (take<ondemand::json_type>(value.type())) {
    case ondemand::json_type::object: {
        const quint32 at = appendNode(arena, QJsonValue::Object, key);
        const std::size_t from = arena.pending.size();
        ondemand::object object = take<ondemand::object>(value.get_object());
        for (auto member : object) {
            ondemand::field field = take<ondemand::field>(std::move(member));
            arena.pending.push_back(quint32(arena.nodes.size()));
            capture(field.value(), plainKey(field.key()), arena, depth + 1);
        }
        closeContainer(arena, at, from);
        declineRepeatedKeys(arena, arena.nodes[at]);
        return;
    }
    case ondemand::json_type::array: {
        const quint32 at = appendNode(arena, QJsonValue::Array, key);
        const std::size_t from = arena.pending.size();
        ondemand::array array = take<ondemand::array>(value.get_array());
        for (auto element : array) {
            arena.pending.push_back(quint32(arena.nodes.size()));
            capture(take<ondemand::value>(std::move(element)), {}, arena, depth + 1);
        }
        closeContainer(arena, at, from);
        return;
    }
    case ondemand::json_type::string: {
        const quint32 at = appendNode(arena, QJsonValue::String, key);
        std::string_view text = plainString(value.raw_json_token());
        // Every value is consumed, also one taken where it is: the parser checks what follows a value
        // (a comma or the end of its list or object) only after a consumed one, and skips an unconsumed
        // one leniently, so that `{"a":"b":}` or `["a":1}` would pass as JSON.
        if (text.data() == nullptr)
            text = take<std::string_view>(value.get_string());
        else
            (void)take<ondemand::raw_json_string>(value.get_raw_json_string());
        arena.nodes[at].text = text;
        return;
    }
    case ondemand::json_type::number: {
        const std::string_view token = value.raw_json_token();
        ondemand::number number = take<ondemand::number>(value.get_number());
        ScanNode& node = arena.nodes[appendNode(arena, QJsonValue::Double, key)];
        // As the tree holds numbers: whole numbers that fit in qint64 exactly, all others as doubles.
        switch (number.get_number_type()) {
        case ondemand::number_type::signed_integer:
            node.isInteger = true;
            node.integer = number.get_int64();
            node.number = double(node.integer);
            return;
        case ondemand::number_type::unsigned_integer:
            node.number = double(number.get_uint64());
            return;
        case ondemand::number_type::floating_point_number:
            node.number = number.get_double();
            // The tree refuses a number too small to be held (it would read as 0): left to it.
            if (node.number == 0 && !writesZero(token))
                throw ScanDeclined{};
            return;
        }
        throw ScanDeclined{};
    }
    case ondemand::json_type::boolean:
        arena.nodes[appendNode(arena, QJsonValue::Bool, key)].flag = take<bool>(value.get_bool());
        return;
    case ondemand::json_type::null:
        if (!take<bool>(value.is_null()))
            throw ScanDeclined{};
        appendNode(arena, QJsonValue::Null, key);
        return;
    }
    throw ScanDeclined{};
}

// Where a key was last found, per key text (by the address of the literal) and member count: the
// records of one list give their keys in the same order, so the remembered place nearly always holds it.
struct ScanKeyPlace {
    const char* key = nullptr;
    quint32 memberCount = 0;
    quint32 index = 0;
};

ScanKeyPlace& scanPlaceFor(const char* key)
{
    constexpr std::size_t kPlaces = 512;
    thread_local std::array<ScanKeyPlace, kPlaces> places;
    const auto address = reinterpret_cast<std::uintptr_t>(key);
    return places[(address ^ (address >> 9)) % kPlaces];
}

// The scanner's buffers, kept from one scan to the next: made anew, their memory is fresh pages that
// the system hands out one fault at a time, which costs a long answer more than the whole scan.
// They keep the size of the largest answer scanned, about half its size in touched memory.
std::mutex g_parkedLock;
std::unique_ptr<ondemand::parser> g_parked;

struct ParserReturn {
    void operator()(ondemand::parser* parser) const
    {
        std::unique_ptr<ondemand::parser> returned(parser);
        const std::lock_guard<std::mutex> lock(g_parkedLock);
        if (!g_parked || g_parked->capacity() < returned->capacity())
            g_parked = std::move(returned);
    }
};

// The kept scanner when no other scan uses it, else one of its own.
std::unique_ptr<ondemand::parser, ParserReturn> lendParser()
{
    const std::lock_guard<std::mutex> lock(g_parkedLock);
    if (g_parked)
        return std::unique_ptr<ondemand::parser, ParserReturn>(g_parked.release());
    return std::unique_ptr<ondemand::parser, ParserReturn>(new ondemand::parser());
}

} // namespace

struct ScanCursor {
    ondemand::value value;
    ScanArena arena;
    std::size_t textBytes = 0;
};

QString ScannedValue::toString() const
{
    if (!isString())
        return {};
    return QString::fromUtf8(_node->text.data(), qsizetype(_node->text.size()));
}

double ScannedValue::toDouble() const
{
    return isDouble() ? _node->number : 0;
}

qint64 ScannedValue::toInteger(qint64 fallback) const
{
    if (!isDouble())
        return fallback;
    if (_node->isInteger)
        return _node->integer;
    const double d = _node->number;
    if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return qint64(d);
    return fallback;
}

std::vector<ScannedValue> ScannedValue::toArray() const
{
    std::vector<ScannedValue> out;
    if (!isArray())
        return out;
    out.reserve(_node->childCount);
    for (quint32 i = 0; i < _node->childCount; ++i)
        out.emplace_back(_arena, _arena->children[_node->firstChild + i]);
    return out;
}

ScannedObject::ScannedObject(const ScannedValue& object) : _object(object)
{
}

ScannedValue ScannedObject::member(const char* key) const
{
    const ScanNode* node = _object._node;
    if (!node || node->type != QJsonValue::Object)
        return {};
    const std::string_view name(key);
    const auto at = [&](quint32 i) { return _object._arena->children[node->firstChild + i]; };
    ScanKeyPlace& place = scanPlaceFor(key);
    if (place.key == key && place.memberCount == node->childCount && place.index < node->childCount &&
        _object._arena->nodes[at(place.index)].key == name)
        return ScannedValue(_object._arena, at(place.index));
    for (quint32 i = 0; i < node->childCount; ++i) {
        if (_object._arena->nodes[at(i)].key == name) {
            place = {key, node->childCount, i};
            return ScannedValue(_object._arena, at(i));
        }
    }
    return {};
}

ScannedValue ScannedObject::value(Keys keys) const
{
    for (const char* key : keys) {
        const ScannedValue v = member(key);
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return {};
}

namespace rules {
// What a list or an object in a place for text would read as is the tree's compact JSON, with its
// keys in the tree's order: left to the tree.
QString compactText(const ScannedValue&)
{
    throw ScanDeclined{};
}
} // namespace rules

QString text(const ScannedValue& v)
{
    return rules::text(v);
}

QString text(const ScannedObject& j, Keys keys)
{
    return rules::text(j.value(keys));
}

QString sharedText(const ScannedObject& j, Keys keys)
{
    return shared(text(j, keys));
}

QStringList textList(const ScannedObject& j, Keys keys)
{
    return rules::textList(j.value(keys));
}

QStringList sharedTextList(const ScannedObject& j, Keys keys)
{
    return shared(textList(j, keys));
}

bool flag(const ScannedObject& j, Keys keys, FlagText rule)
{
    return rules::firstFlag<ScannedValue>([&j](const char* key) { return j.member(key); }, keys, rule);
}

qint64 integer(const ScannedObject& j, Keys keys, NumberText rule)
{
    return rules::integer(j.value(keys), rule);
}

QDateTime date(const ScannedObject& j, Keys keys)
{
    return rules::date(j.value(keys), false);
}

QDateTime localDate(const ScannedObject& j, Keys keys)
{
    return rules::date(j.value(keys), true);
}

ScannedValue ScannedMember::value()
{
    _taken = true;
    _cursor->arena.clear();
    capture(_cursor->value, {}, _cursor->arena, 1);
    return ScannedValue(&_cursor->arena, 0);
}

qsizetype
ScannedMember::_eachObject(const std::function<void(qsizetype elements, std::size_t textBytes)>& reserve,
                           const std::function<void(const ScannedObject&)>& read)
{
    _taken = true;
    ScanArena& arena = _cursor->arena;
    arena.clear();
    if (take<ondemand::json_type>(_cursor->value.type()) != ondemand::json_type::array) {
        capture(_cursor->value, {}, arena, 1);
        return 0;
    }
    qsizetype count = 0;
    ondemand::array list = take<ondemand::array>(_cursor->value.get_array());
    // Room for every record at once: records are large, and a list grown as they come moves those it
    // holds at every step. Counting walks the list's brackets and commas only, then rewinds it.
    reserve(qsizetype(take<std::size_t>(list.count_elements())), _cursor->textBytes);
    for (auto element : list) {
        ++count;
        arena.clear();
        capture(take<ondemand::value>(std::move(element)), {}, arena, 2);
        const ScannedValue e(&arena, 0);
        if (e.isObject())
            read(ScannedObject(e));
    }
    return count;
}

bool scanObject(const QByteArray& text,
                const std::function<void(std::string_view key, ScannedMember& member)>& read)
{
    try {
        // The scanner reads a little past the end of the text: an answer with that much room behind it
        // is read where it is, any other from a copy.
        simdjson::padded_string copy;
        const char* data = text.constData();
        const std::size_t length = std::size_t(text.size());
        std::size_t capacity = std::size_t(text.capacity());
        if (capacity < length + simdjson::SIMDJSON_PADDING) {
            copy = simdjson::padded_string(data, length);
            data = copy.data();
            capacity = length + simdjson::SIMDJSON_PADDING;
        }
        const std::unique_ptr<ondemand::parser, ParserReturn> parser = lendParser();
        if (parser->capacity() < length && parser->allocate(length, kMaxDepth) != simdjson::SUCCESS)
            return false;
        ondemand::document document = take<ondemand::document>(parser->iterate(data, length, capacity));
        ondemand::object top = take<ondemand::object>(document.get_object());
        ScanCursor cursor;
        cursor.textBytes = length;
        std::vector<std::string_view> keys;
        for (auto entry : top) {
            ondemand::field field = take<ondemand::field>(std::move(entry));
            const std::string_view key = plainKey(field.key());
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                throw ScanDeclined{};
            keys.push_back(key);
            cursor.value = field.value();
            ScannedMember member(&cursor);
            read(key, member);
            if (!member.taken()) {
                cursor.arena.clear();
                capture(cursor.value, key, cursor.arena, 1);
            }
        }
        // Nothing may follow the object but blanks.
        const char* rest = nullptr;
        return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
    } catch (const ScanDeclined&) {
        return false;
    }
}

} // namespace quorvel::json
