#include "features/resolutions/resolution_form_answers.h"

#include "core/util/json_read.h"
#include "core/util/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kCommentSuffix = u"__comment"_s;

QJsonObject savedAnswers(const QString& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

FormItemKind formItemKind(const ResolutionFormItem& item)
{
    const QString type = item.type.trimmed().toLower();
    if (type == "section"_L1 || type == "header"_L1)
        return FormItemKind::heading;
    if (type == "paragraph"_L1)
        return item.question.trimmed().isEmpty() ? FormItemKind::paragraph : FormItemKind::multiLine;
    if (type == "longtext"_L1 || type == "textarea"_L1)
        return FormItemKind::multiLine;
    if (type == "radio"_L1 || type == "singlechoice"_L1)
        return FormItemKind::radio;
    if (type == "checkbox"_L1 || type == "checkboxes"_L1)
        return FormItemKind::checkbox;
    if (type == "rating"_L1)
        return FormItemKind::rating;
    if (type == "matrix"_L1)
        return FormItemKind::matrix;
    return FormItemKind::oneLine;
}

bool takesAnswer(FormItemKind kind)
{
    return kind != FormItemKind::heading && kind != FormItemKind::paragraph;
}

ResolutionFormAnswers::ResolutionFormAnswers(QList<ResolutionFormItem> items,
                                             const QString& initialAnswersJson)
    : _items(std::move(items))
{
    const QJsonObject saved = savedAnswers(initialAnswersJson);
    for (const ResolutionFormItem& item : std::as_const(_items)) {
        const FormItemKind kind = formItemKind(item);
        if (!takesAnswer(kind))
            continue;
        const QJsonValue v = saved.value(item.id);
        switch (kind) {
        case FormItemKind::radio:
            if (v.isString() && !v.toString().isEmpty())
                _radios.insert(item.id, v.toString());
            break;
        case FormItemKind::checkbox:
            _ticks.insert(item.id, v.isArray() ? json::textList(v) : QStringList());
            break;
        case FormItemKind::rating:
            if ((v.isString() && !v.toString().isEmpty()) || v.isDouble())
                _ratings.insert(item.id, json::text(v));
            break;
        case FormItemKind::matrix: {
            MatrixAnswer answer;
            const QJsonObject rows = v.toObject();
            for (auto it = rows.begin(); it != rows.end(); ++it)
                answer.append({it.key(), json::text(it.value())});
            _matrices.insert(item.id, answer);
            break;
        }
        default:
            _texts.insert(item.id, v.isString() ? v.toString() : QString());
            break;
        }
        if (item.includeComment) {
            const QJsonValue c = saved.value(item.id + kCommentSuffix);
            _comments.insert(item.id, c.isString() ? c.toString() : QString());
        }
    }
}

std::optional<QString> ResolutionFormAnswers::radio(const QString& id) const
{
    const auto it = _radios.constFind(id);
    return it == _radios.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void ResolutionFormAnswers::setTicked(const QString& id, const QString& choice, bool ticked)
{
    QStringList& set = _ticks[id];
    set.removeAll(choice);
    if (ticked)
        set.append(choice);
}

std::optional<QString> ResolutionFormAnswers::rating(const QString& id) const
{
    const auto it = _ratings.constFind(id);
    return it == _ratings.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> ResolutionFormAnswers::matrixColumn(const QString& id, const QString& row) const
{
    for (const auto& [r, column] : _matrices.value(id)) {
        if (r == row)
            return column;
    }
    return std::nullopt;
}

void ResolutionFormAnswers::setMatrixColumn(const QString& id, const QString& row, const QString& column)
{
    MatrixAnswer& answer = _matrices[id];
    for (auto& [r, c] : answer) {
        if (r == row) {
            c = column;
            return;
        }
    }
    answer.append({row, column});
}

QString ResolutionFormAnswers::collectAnswersJson() const
{
    JsonTextFields fields;
    for (const ResolutionFormItem& item : _items) {
        const FormItemKind kind = formItemKind(item);
        if (!takesAnswer(kind))
            continue;
        QJsonValue value;
        switch (kind) {
        case FormItemKind::radio:
            value = radio(item.id).value_or(QString());
            break;
        case FormItemKind::checkbox:
            value = QJsonArray::fromStringList(ticked(item.id));
            break;
        case FormItemKind::rating:
            value = rating(item.id).value_or(QString());
            break;
        case FormItemKind::matrix: {
            JsonFields rows;
            for (const auto& [row, column] : matrix(item.id))
                rows.append({row, column});
            fields.append({item.id, orderedJsonObject(rows)});
            break;
        }
        default:
            value = text(item.id);
            break;
        }
        if (kind != FormItemKind::matrix)
            fields.append({item.id, compactJson(value)});
        if (item.includeComment)
            fields.append({item.id + kCommentSuffix, compactJson(comment(item.id))});
    }
    return QString::fromUtf8(orderedJsonObject(fields));
}

} // namespace quorvel
