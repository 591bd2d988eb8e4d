/*
 * Turns the calling thread's stack into text and finds the application's own frame in such text.
 * Capturing goes from raw addresses through glibc's symbol strings to one tidy line per frame. The
 * search works on text alone, so it also reads traces that carry source locations, which the
 * capture here does not write.
 */
#include "core/errors/stack_trace.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace quorvel {

namespace {
constexpr int kMaxFrames = 64;

QString demangle(const QByteArray& symbol)
{
    int status = 0;
    // The demangler allocates the name with malloc, hence std::free as the deleter. A plain C name
    // fails to demangle and is returned as it is.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromLatin1(symbol);
}

// "module(symbol+0xoff) [0xaddr]" from backtrace_symbols.
QString describeFrame(const char* raw)
{
    const QByteArray text(raw);
    const qsizetype open = text.indexOf('(');
    const qsizetype plus = text.indexOf('+', open);
    const qsizetype close = text.indexOf(')', open);
    if (open < 0 || close < 0)
        return QString::fromLatin1(text);
    const QByteArray module = text.left(open);
    const QByteArray symbol =
        plus > open && plus < close ? text.mid(open + 1, plus - open - 1) : QByteArray();
    const QByteArray offset =
        plus > open && plus < close ? text.mid(plus + 1, close - plus - 1) : QByteArray();
    const QString function = symbol.isEmpty() ? QStringLiteral("??") : demangle(symbol);
    const QString moduleName = QString::fromLatin1(module).section(QLatin1Char('/'), -1);
    return QStringLiteral("%1 (%2+%3)").arg(function, moduleName, QString::fromLatin1(offset));
}
} // namespace

QString captureStackTrace(int skipFrames)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // The strings and their pointer array are one malloc block, so only the array is freed.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    QStringList lines;
    const int first = 1 + skipFrames; // this function itself is left out
    // Numbering restarts at 0: with skipFrames 1, frames[2] is written as "#0".
    for (int i = first; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - first).arg(symbols ? describeFrame(symbols.get()[i])
                                                                     : QStringLiteral("??"));
    return lines.join(QLatin1Char('\n'));
}

std::optional<ApplicationFrame> firstApplicationFrame(const QString& stackTrace)
{
    // "#n function at path/src/x/y.cpp:123" or "#n function (app.so+0x..)".
    static const QRegularExpression located(
        QStringLiteral(R"(^#\d+\s+(.+?)\s+at\s+(?:.*/)?(src/\S+?)(?:\.\w+)?:(\d+)\s*$)"));
    static const QRegularExpression inLibrary(
        QStringLiteral(R"(^#\d+\s+(.+?)\s+\((?:.*/)?app\.so\+[^)]*\)\s*$)"));
    for (const QString& line : stackTrace.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (const auto m = located.match(trimmed); m.hasMatch())
            return ApplicationFrame{
                .method = m.captured(1), .file = m.captured(2), .line = m.captured(3).toInt()};
        if (const auto m = inLibrary.match(trimmed); m.hasMatch())
            return ApplicationFrame{.method = m.captured(1), .file = {}, .line = std::nullopt};
    }
    return std::nullopt;
}

} // namespace quorvel
