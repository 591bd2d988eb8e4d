/*
 * Turns a decoded listing answer into folder and file records, taking the listing out of one
 * wrapper object first when needed. An answer of some other shape gives empty contents instead of
 * an error.
 */
#include "features/documents/doc_contents.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool missing(const QJsonObject& j, QLatin1StringView key)
{
    const QJsonValue v = j.value(key);
    return v.isUndefined() || v.isNull();
}

} // namespace

DocContents DocContents::from(const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    QJsonObject listing = body.toObject();
    // One non-null key is enough: an answer with "files" and "data" is read as it stands, without
    // its wrapper, and its folders come from "folders" alone.
    if (missing(listing, "folders"_L1) && missing(listing, "files"_L1)) {
        const char* const wrappers[] = {"data", "contents", "snapshot"};
        bool found = false;
        // The first key that holds an object wins, in array order, and the search goes one level
        // deep.
        for (const char* key : wrappers) {
            const QJsonValue inner = listing.value(QLatin1StringView(key));
            if (inner.isObject()) {
                listing = inner.toObject();
                found = true;
                break;
            }
        }
        if (!found)
            return {};
    }
    return {
        .folders = json::objects(listing.value("folders"_L1), &DocFolder::fromJson),
        .files = json::objects(listing.value("files"_L1), &DocFile::fromJson),
    };
}

} // namespace quorvel
