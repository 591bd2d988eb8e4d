#include "page_tree_reader.h"

#include "link_reader.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdlib>
#include <limits>
#include <set>
#include <string_view>
#include <vector>

namespace quorvel {

namespace {

using Rect = QPDFObjectHandle::Rectangle;

// Deeper trees than this are left to qpdf.
constexpr int kMaxTreeDepth = 64;
// Values nested deeper than this (inside a node's dictionary) are left to qpdf.
constexpr int kMaxValueDepth = 16;
// Longer arrays (a node's kids included) are left to qpdf.
constexpr size_t kMaxArrayItems = 1 << 20;

// One value of a node's dictionary, as far as the page tree needs it: numbers, names, references and
// arrays of them; anything else is skipped and read as Other.
struct Value {
    enum class Kind { Other, Integer, Real, Name, Reference, Array, Dictionary };
    Kind kind = Kind::Other;
    double number = 0;
    long long integer = 0;
    std::string_view name; // without the slash
    QPDFObjGen reference;
    std::vector<Value> items;
};

// The top-level entries of a node's dictionary that the page tree reads.
struct Node {
    std::optional<Value> kids;
    std::optional<Value> type;
    std::optional<Value> mediaBox;
    std::optional<Value> cropBox;
    std::optional<Value> rotate;
    // A trailer's and a catalog's.
    std::optional<Value> root;
    std::optional<Value> pages;
    // A trailer that chains to another cross-reference section or stream, or that encrypts.
    bool chained = false;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Reads PDF tokens from a window of the document; every read stays inside it. A failed read leaves
// `ok` false and the rest of the reading gives nothing.
class Scanner {
public:
    Scanner(const char* begin, const char* end) : _p(begin), _end(end) {}

    bool ok() const { return _ok; }

    void skipSpace()
    {
        while (_p < _end) {
            if (isSpace(*_p)) {
                ++_p;
            } else if (*_p == '%') {
                while (_p < _end && *_p != '\n' && *_p != '\r')
                    ++_p;
            } else {
                break;
            }
        }
    }

    // A run of regular characters (a number or a keyword).
    std::string_view word()
    {
        skipSpace();
        const char* start = _p;
        while (_p < _end && !isSpace(*_p) && !isDelimiter(*_p))
            ++_p;
        return {start, size_t(_p - start)};
    }

    bool expectWord(std::string_view expected)
    {
        if (word() != expected)
            _ok = false;
        return _ok;
    }

    // The current position, as an offset from `base`.
    qint64 offsetFrom(const char* base) const { return qint64(_p - base); }

    // A non-negative integer.
    bool number(long long* out) { return integer(word(), out) && *out >= 0; }

    // A line of the table's subsection head: "first count".
    bool subsection(long long* first, long long* count)
    {
        return integer(word(), first) && integer(word(), count) && *first >= 0 && *count >= 0;
    }

    // One entry of a cross-reference table: exactly 20 bytes, "oooooooooo ggggg n" and an end of line
    // of two characters. Anything looser is left to qpdf.
    bool entry(long long* offset, long long* generation, bool* inUse)
    {
        if (_end - _p < 20 || _p[10] != ' ' || _p[16] != ' ' || (_p[17] != 'n' && _p[17] != 'f') ||
            !((_p[18] == '\r' && _p[19] == '\n') || (_p[18] == ' ' && (_p[19] == '\n' || _p[19] == '\r'))))
            return false;
        if (!digits(std::string_view(_p, 10), offset) || !digits(std::string_view(_p + 11, 5), generation))
            return false;
        *inUse = _p[17] == 'n';
        _p += 20;
        return true;
    }

    // Whether the next word is `expected` (the position stays when it is not).
    bool peekWord(std::string_view expected)
    {
        const char* at = _p;
        if (word() == expected)
            return true;
        _p = at;
        return false;
    }

    // "N G obj" at the object's offset.
    bool objectHeader(const QPDFObjGen& og)
    {
        long long number = 0;
        long long generation = 0;
        if (!integer(word(), &number) || !integer(word(), &generation) || number != og.getObj() ||
            generation != og.getGen())
            _ok = false;
        return _ok && expectWord("obj");
    }

    // The dictionary that follows, keeping only the entries a page tree node uses.
    Node node()
    {
        Node node;
        skipSpace();
        if (!take("<<"))
            return fail(node);
        dictionaryEntries(0, [&](std::string_view key, Value v) {
            std::optional<Value>* slot = key == "Kids"       ? &node.kids
                                         : key == "Type"     ? &node.type
                                         : key == "MediaBox" ? &node.mediaBox
                                         : key == "CropBox"  ? &node.cropBox
                                         : key == "Rotate"   ? &node.rotate
                                         : key == "Root"     ? &node.root
                                         : key == "Pages"    ? &node.pages
                                                             : nullptr;
            if (key == "Prev" || key == "XRefStm" || key == "Encrypt")
                node.chained = true;
            // A key spelled with escapes might be one of these: that reading is left to qpdf, as is
            // a key given twice.
            if (key.find('#') != std::string_view::npos || (slot && slot->has_value()))
                _ok = false;
            else if (slot)
                *slot = std::move(v);
        });
        return node;
    }

private:
    template <class T> T fail(T result)
    {
        _ok = false;
        return result;
    }

    bool take(std::string_view token)
    {
        if (size_t(_end - _p) < token.size() || std::string_view(_p, token.size()) != token)
            return false;
        _p += token.size();
        return true;
    }

    static bool digits(std::string_view text, long long* out)
    {
        long long v = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        *out = v;
        return true;
    }

    static bool integer(std::string_view text, long long* out)
    {
        if (text.empty() || text.size() > 18)
            return false;
        size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (i == text.size())
            return false;
        long long v = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            v = v * 10 + (text[i] - '0');
        }
        *out = text[0] == '-' ? -v : v;
        return true;
    }

    static bool real(std::string_view text, double* out)
    {
        if (text.empty() || text.size() > 32)
            return false;
        bool digits = false;
        bool point = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else if (!((c == '-' || c == '+') && i == 0))
                return false;
        }
        if (!digits)
            return false;
        char buffer[40];
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = '\0';
        *out = std::strtod(buffer, nullptr);
        return true;
    }

    // A name after its slash (the slash is at the current position).
    std::string_view name()
    {
        ++_p;
        const char* start = _p;
        while (_p < _end && !isSpace(*_p) && !isDelimiter(*_p))
            ++_p;
        return {start, size_t(_p - start)};
    }

    // Skips a literal string: balanced parentheses, backslash escapes.
    void skipLiteralString()
    {
        int depth = 0;
        while (_p < _end) {
            const char c = *_p++;
            if (c == '\\') {
                if (_p < _end)
                    ++_p;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return;
            }
        }
        _ok = false;
    }

    void skipHexString()
    {
        while (_p < _end && *_p != '>')
            ++_p;
        if (_p >= _end)
            _ok = false;
        else
            ++_p;
    }

    // The entries of a dictionary whose "<<" has been read, up to and with its ">>", each handed to
    // `entry` (which may fail the reading).
    template <class Entry> void dictionaryEntries(int depth, Entry&& entry)
    {
        while (_ok) {
            skipSpace();
            if (take(">>"))
                return;
            if (_p >= _end || *_p != '/') {
                _ok = false;
                return;
            }
            const std::string_view key = name();
            Value v = value(depth);
            if (_ok)
                entry(key, std::move(v));
        }
    }

    Value value(int depth)
    {
        Value v;
        if (depth > kMaxValueDepth)
            return fail(v);
        skipSpace();
        if (_p >= _end)
            return fail(v);
        if (*_p == '/') {
            v.kind = Value::Kind::Name;
            v.name = name();
            return v;
        }
        if (*_p == '(') {
            skipLiteralString();
            return v;
        }
        if (take("<<")) {
            // Nested dictionaries (resources given in place, say) are skipped whole.
            v.kind = Value::Kind::Dictionary;
            dictionaryEntries(depth + 1, [](std::string_view, const Value&) {});
            return v;
        }
        if (*_p == '<') {
            skipHexString();
            return v;
        }
        if (take("[")) {
            v.kind = Value::Kind::Array;
            for (;;) {
                skipSpace();
                if (take("]"))
                    return v;
                if (v.items.size() >= kMaxArrayItems)
                    return fail(v);
                v.items.push_back(value(depth + 1));
                if (!_ok)
                    return v;
            }
        }
        if (isDelimiter(*_p))
            return fail(v);
        const char* start = _p;
        const std::string_view first = word();
        long long number = 0;
        if (integer(first, &number)) {
            // "N G R" is a reference; otherwise the integer stands alone.
            const char* after = _p;
            long long generation = 0;
            if (integer(word(), &generation) && word() == "R" && number > 0 && generation >= 0 &&
                number <= std::numeric_limits<int>::max() && generation <= std::numeric_limits<int>::max()) {
                v.kind = Value::Kind::Reference;
                v.reference = QPDFObjGen(int(number), int(generation));
                return v;
            }
            _p = after;
            v.kind = Value::Kind::Integer;
            v.integer = number;
            v.number = double(number);
            return v;
        }
        if (real(first, &v.number)) {
            v.kind = Value::Kind::Real;
            return v;
        }
        // true, false, null and the like.
        if (first.empty() || _p == start)
            return fail(v);
        return v;
    }

    const char* _p;
    const char* _end;
    bool _ok = true;
};

std::optional<Rect> rectangle(const std::optional<Value>& v)
{
    if (!v || v->kind != Value::Kind::Array || v->items.size() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        const Value& item = v->items[size_t(i)];
        if (item.kind != Value::Kind::Integer && item.kind != Value::Kind::Real)
            return std::nullopt;
        n[i] = item.number;
    }
    return Rect(n[0], n[1], n[2], n[3]);
}

// What a page takes from the nodes above it unless it says otherwise.
struct Inherited {
    std::optional<Rect> mediaBox;
    std::optional<Rect> cropBox;
    long long rotate = 0;
};

// Where each object in use lies in the file (-1: not there, or not as a plain object).
using ObjectOffsets = std::map<QPDFObjGen, qint64>;

// The dictionary of object `og`, read at its offset; nothing when it is not there as a plain object.
std::optional<Node> nodeAt(const QByteArray& bytes, const ObjectOffsets& offsets, const QPDFObjGen& og)
{
    const auto found = offsets.find(og);
    if (found == offsets.end() || found->second < 0 || found->second >= bytes.size())
        return std::nullopt;
    Scanner scanner(bytes.constData() + found->second, bytes.constData() + bytes.size());
    if (!scanner.objectHeader(og))
        return std::nullopt;
    Node node = scanner.node();
    if (!scanner.ok())
        return std::nullopt;
    return node;
}

class TreeWalk {
public:
    TreeWalk(const QByteArray& bytes, const ObjectOffsets& offsets) : _bytes(bytes), _offsets(offsets) {}

    bool walk(const QPDFObjGen& og, Inherited inherited, int depth)
    {
        if (depth > kMaxTreeDepth)
            return false;
        const std::optional<Node> read = nodeAt(_bytes, _offsets, og);
        if (!read)
            return false;
        const Node& node = *read;

        if (node.mediaBox) {
            inherited.mediaBox = rectangle(node.mediaBox);
            if (!inherited.mediaBox)
                return false;
        }
        if (node.cropBox) {
            inherited.cropBox = rectangle(node.cropBox);
            if (!inherited.cropBox)
                return false;
        }
        if (node.rotate) {
            if (node.rotate->kind != Value::Kind::Integer)
                return false;
            inherited.rotate = node.rotate->integer;
        }
        const bool namedPages =
            node.type && node.type->kind == Value::Kind::Name && node.type->name == "Pages";
        const bool namedPage = node.type && node.type->kind == Value::Kind::Name && node.type->name == "Page";

        if (!node.kids) {
            // A page: reached once, its type (when given) a page's, its boxes known.
            if (namedPages || (node.type && !namedPage) || !_pages.insert(og).second || !inherited.mediaBox)
                return false;
            const std::optional<QSizeF> size = shownPageSize(
                *inherited.mediaBox, inherited.cropBox.value_or(*inherited.mediaBox), inherited.rotate);
            if (!size)
                return false;
            sizes.append(*size);
            return true;
        }
        // A node: reached once, its type (when given) a node's, its kids references.
        if (namedPage || (node.type && !namedPages) || node.kids->kind != Value::Kind::Array ||
            !_nodes.insert(og).second)
            return false;
        for (const Value& kid : node.kids->items) {
            if (kid.kind != Value::Kind::Reference || !walk(kid.reference, inherited, depth + 1))
                return false;
        }
        return true;
    }

    QList<QSizeF> sizes;

private:
    const QByteArray& _bytes;
    const ObjectOffsets& _offsets;
    std::set<QPDFObjGen> _nodes;
    std::set<QPDFObjGen> _pages;
};

// Every page's size from the tree under `pages`, at `offsets`.
std::optional<QList<QSizeF>> walkedSizes(const QByteArray& bytes, const ObjectOffsets& offsets,
                                         const QPDFObjGen& pages)
{
    TreeWalk walk(bytes, offsets);
    if (!walk.walk(pages, {}, 0) || walk.sizes.isEmpty())
        return std::nullopt;
    return walk.sizes;
}

// How far from the end "startxref" may stand.
constexpr qsizetype kStartXrefWindow = 1024;

} // namespace

std::optional<QList<QSizeF>> readPlainPageTree(const QByteArray& bytes, QPDF& pdf)
{
    try {
        QPDFObjectHandle root = pdf.getTrailer().getKey("/Root");
        if (!root.isIndirect() || !root.isDictionary())
            return std::nullopt;
        QPDFObjectHandle pages = root.getKey("/Pages");
        if (!pages.isIndirect())
            return std::nullopt;
        ObjectOffsets offsets;
        for (const auto& [og, entry] : pdf.getXRefTable())
            offsets.emplace(og, entry.getType() == 1 ? entry.getOffset() : -1);
        return walkedSizes(bytes, offsets, pages.getObjGen());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QList<QSizeF>> readPlainDocument(const QByteArray& bytes)
{
    // The last "startxref" and the offset after it.
    const qsizetype mark = bytes.lastIndexOf("startxref");
    if (mark < 0 || bytes.size() - mark > kStartXrefWindow)
        return std::nullopt;
    const char* base = bytes.constData();
    Scanner tail(base + mark + 9, base + bytes.size());
    long long start = -1;
    if (!tail.number(&start) || start <= 0 || start >= mark)
        return std::nullopt;
    // Exactly one table there, each entry where the table says, and a trailer that neither chains to
    // another section nor encrypts.
    Scanner table(base + start, base + mark);
    if (!table.peekWord("xref"))
        return std::nullopt;
    ObjectOffsets offsets;
    while (!table.peekWord("trailer")) {
        long long first = 0;
        long long count = 0;
        if (!table.subsection(&first, &count) || count > bytes.size() / 20 ||
            first > std::numeric_limits<int>::max() - count)
            return std::nullopt;
        table.skipSpace();
        for (long long i = 0; i < count; ++i) {
            long long offset = 0;
            long long generation = 0;
            bool inUse = false;
            if (!table.entry(&offset, &generation, &inUse) || generation > std::numeric_limits<int>::max())
                return std::nullopt;
            // An object listed twice is left to qpdf.
            if (inUse && !offsets.emplace(QPDFObjGen(int(first + i), int(generation)), offset).second)
                return std::nullopt;
        }
    }
    const Node trailer = table.node();
    if (!table.ok() || trailer.chained || !trailer.root || trailer.root->kind != Value::Kind::Reference)
        return std::nullopt;
    const std::optional<Node> catalog = nodeAt(bytes, offsets, trailer.root->reference);
    if (!catalog || !catalog->pages || catalog->pages->kind != Value::Kind::Reference)
        return std::nullopt;
    return walkedSizes(bytes, offsets, catalog->pages->reference);
}

} // namespace quorvel
