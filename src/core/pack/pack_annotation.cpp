/*
 * Builds a PackAnnotation from a JSON object. The drawing data is a JSON text nested inside that
 * object, so it is first read as a string and then parsed by AnnotationData::decode.
 */
#include "core/pack/pack_annotation.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// An empty text counts as missing: an "annotationType" of "" gives "note", just as an absent key
// does.
QString textOr(const QJsonObject& j, json::Keys keys, const QString& fallback)
{
    const QString t = json::text(j, keys);
    return t.isEmpty() ? fallback : t;
}

} // namespace

PackAnnotation PackAnnotation::fromJson(const QJsonObject& j)
{
    // Designated initialisers must follow the declaration order of the struct, so a new field goes
    // in the same place in both.
    return {
        .id = json::text(j, {"annotationId", "id", "noteId"}),
        .pageNo = static_cast<int>(json::integer(j, {"pageNo"})),
        .annotationType = textOr(j, {"annotationType"}, u"note"_s),
        .visibility = textOr(j, {"visibility"}, u"private"_s),
        .isShared = json::flag(j, {"isShared"}),
        .x = json::optionalNumber(j, {"x"}),
        .y = json::optionalNumber(j, {"y"}),
        .width = json::optionalNumber(j, {"width"}),
        .height = json::optionalNumber(j, {"height"}),
        .noteText = json::text(j, {"noteText"}),
        .createdByName = json::text(j, {"createdByName"}),
        .annotatedOn = json::localDate(j, {"annotatedOn"}),
        .data = AnnotationData::decode(json::text(j, {"annotationDataJson"})),
        .pendingSync = json::flag(j, {"pendingSync"}),
    };
}

} // namespace quorvel
