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
    _texts.insert(text);
    return text;
}

QString sharedText(const QJsonObject& j, Keys keys)
{
    QString t = text(j, keys);
    return t_sharing ? t_sharing->share(std::move(t)) : t;
}

QStringList sharedTextList(const QJsonObject& j, Keys keys)
{
    QStringList out = textList(j, keys);
    if (t_sharing) {
        for (QString& t : out)
            t = t_sharing->share(std::move(t));
    }
    return out;
}

} // namespace quorvel::json
