/*
 * The living sharings of a thread form a stack: constructing one makes it current, destroying it
 * brings back the one before, and the shared readers ask only the current one. Sharings on a
 * thread must therefore end in the reverse order of their creation.
 */
#include "core/util/json_shared_text.h"

namespace quorvel::json {

namespace {
thread_local TextSharing* t_sharing = nullptr;
} // namespace

TextSharing::TextSharing() : _outer(t_sharing)
{
    t_sharing = this;
}

TextSharing::~TextSharing()
{
    t_sharing = _outer;
}

QString TextSharing::share(QString text)
{
    if (text.isEmpty())
        return text;
    if (const auto known = _texts.constFind(text); known != _texts.cend())
        return *known;
    // QString shares its buffer implicitly, so the set and the caller hold the same characters
    // after this, not two copies.
    _texts.insert(text);
    return text;
}

QString shared(QString text)
{
    return t_sharing ? t_sharing->share(std::move(text)) : text;
}

QStringList shared(QStringList texts)
{
    if (t_sharing) {
        for (QString& t : texts)
            t = t_sharing->share(std::move(t));
    }
    return texts;
}

QString sharedText(const QJsonObject& j, Keys keys)
{
    return shared(text(j, keys));
}

QStringList sharedTextList(const QJsonObject& j, Keys keys)
{
    return shared(textList(j, keys));
}

} // namespace quorvel::json
