/*
 * Holds a member's survey answers between an earlier submission and the next one. hydrate() reads
 * a stored JSON document into the per-question stores, the setters change them, and validate() and
 * build() read them back in item order. What is read and written depends on the question's type,
 * so a type needs matching branches in hydrate(), isAnswered(), validate() and build(). Stores are
 * keyed by question id, which must therefore be unique within a survey.
 */
#include "features/surveys/survey_answers.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"
#include "core/util/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kCommentBox = u"comment-box"_s;
const QString kMultipleChoice = u"multiple-choice"_s;
const QString kRatingMatrix = u"rating-matrix"_s;
// Appended to a question's id to form the key of its extra comment: the comment on q1 is stored
// under q1__comment. hydrate() and build() must use the same suffix, or saved comments would not
// load again.
const QString kCommentSuffix = u"__comment"_s;

// Text that fails to parse gives a null document, and an array is not an object, so both end as an
// empty object and hydrate() then finds no values.
QJsonObject decodedObject(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

bool SurveyAnswers::isAnswerable(const QString& type)
{
    return type == kCommentBox || type == kMultipleChoice || type == kRatingMatrix;
}

QString SurveyAnswers::matrixCell(const QString& id, const QString& row) const
{
    for (const auto& [r, column] : _matrix.value(id)) {
        if (r == row)
            return column;
    }
    return {};
}

// Removing the choice first keeps it in the list at most once. Ticking A, B and then A again gives
// B, A.
void SurveyAnswers::setTicked(const QString& id, const QString& choice, bool ticked)
{
    QStringList& list = _ticked[id];
    list.removeAll(choice);
    if (ticked)
        list.append(choice);
    // An empty list left behind would make _nothingStored() false, and hydrate() would then skip
    // the earlier answer although nothing is ticked.
    if (list.isEmpty())
        _ticked.remove(id);
}

void SurveyAnswers::setMatrixCell(const QString& id, const QString& row, const QString& column)
{
    MatrixCells& cells = _matrix[id];
    for (auto& cell : cells) {
        if (cell.first == row) {
            cell.second = column;
            return;
        }
    }
    cells.append({row, column});
}

// Looks at entries, not at their text: a comment that was typed and then cleared still has an
// entry and so counts as stored.
bool SurveyAnswers::_nothingStored() const
{
    // The choice comments do not count: a comment alone does not stop the earlier answer from loading.
    return _comments.isEmpty() && _singles.isEmpty() && _ticked.isEmpty() && _matrix.isEmpty();
}

void SurveyAnswers::hydrate(const QList<SurveyQuestion>& items, const QString& answersJson)
{
    if (!_nothingStored())
        return;
    const QJsonObject earlier = decodedObject(answersJson);
    for (const SurveyQuestion& q : items) {
        // A missing key gives an undefined value, which fails each type test below, so that
        // question keeps no entry. A value of an unexpected JSON type is passed over in the same
        // way.
        const QJsonValue value = earlier.value(q.id);
        if (q.type == kCommentBox) {
            if (value.isString())
                _comments.insert(q.id, value.toString());
        } else if (q.type == kMultipleChoice) {
            if (q.allowMultiple && value.isArray()) {
                QStringList ticked;
                for (const QJsonValue& e : value.toArray())
                    ticked.append(json::text(e));
                if (!ticked.isEmpty())
                    _ticked.insert(q.id, ticked);
            } else if (value.isString()) {
                _singles.insert(q.id, value.toString());
            }
            const QJsonValue comment = earlier.value(q.id + kCommentSuffix);
            if (comment.isString())
                _choiceComments.insert(q.id, comment.toString());
        } else if (q.type == kRatingMatrix && value.isObject()) {
            // The decoded object no longer knows the order its keys were written in: the question's
            // rows come first in their own order, then any other keys in text order.
            const QJsonObject cells = value.toObject();
            // The order of these calls becomes the order of the matrix, which build() writes out.
            // With rows B, A and stored keys A, B, C the result is B, A, C.
            for (const QString& row : q.rows) {
                if (cells.contains(row))
                    setMatrixCell(q.id, row, json::text(cells.value(row)));
            }
            for (auto it = cells.begin(); it != cells.end(); ++it) {
                if (!q.rows.contains(it.key()))
                    setMatrixCell(q.id, it.key(), json::text(it.value()));
            }
        }
    }
}

// Blank text does not count as a comment. A matrix needs as many cells as it has rows, so two of
// three is unanswered, and one without rows is never answered.
bool SurveyAnswers::isAnswered(const SurveyQuestion& q) const
{
    if (q.type == kCommentBox)
        return !comment(q.id).trimmed().isEmpty();
    if (q.type == kMultipleChoice)
        return q.allowMultiple ? !ticked(q.id).isEmpty() : !single(q.id).isEmpty();
    if (q.type == kRatingMatrix)
        return !q.rows.isEmpty() && matrix(q.id).size() >= q.rows.size();
    return false;
}

std::optional<QString> SurveyAnswers::validate(const QList<SurveyQuestion>& items) const
{
    for (const SurveyQuestion& q : items) {
        if (!q.mandatory)
            continue;
        if (q.type == kCommentBox || q.type == kMultipleChoice) {
            // The matrix case below compares the counts itself instead of calling isAnswered(), so
            // a mandatory matrix without rows does not block sending.
            if (!isAnswered(q))
                return L10n::f(u"Please answer: {0}"_s, {q.question});
        } else if (q.type == kRatingMatrix && matrix(q.id).size() < q.rows.size()) {
            return L10n::f(u"Please complete: {0}"_s, {q.question});
        }
    }
    return std::nullopt;
}

// Does not check mandatory questions; that is left to validate(). Each value is encoded to JSON
// text before it is added, so a matrix can be nested as an object that keeps its own row order.
QByteArray SurveyAnswers::build(const QList<SurveyQuestion>& items) const
{
    JsonTextFields fields;
    for (const SurveyQuestion& q : items) {
        if (q.type == kCommentBox) {
            const QString text = comment(q.id).trimmed();
            if (!text.isEmpty())
                fields.append({q.id, compactJson(text)});
        } else if (q.type == kMultipleChoice) {
            if (q.allowMultiple) {
                const QStringList list = ticked(q.id);
                if (!list.isEmpty())
                    fields.append({q.id, compactJson(QJsonArray::fromStringList(list))});
            } else if (const QString choice = single(q.id); !choice.isEmpty()) {
                fields.append({q.id, compactJson(choice)});
            }
            const QString note = choiceComment(q.id).trimmed();
            // The note is sent only if the question offers a comment, and it does not depend on a
            // choice having been made.
            if (q.includeComment && !note.isEmpty())
                fields.append({q.id + kCommentSuffix, compactJson(note)});
        } else if (q.type == kRatingMatrix) {
            JsonFields rows;
            for (const auto& [row, column] : matrix(q.id))
                rows.append({row, column});
            if (!rows.isEmpty())
                fields.append({q.id, orderedJsonObject(rows)});
        }
    }
    return orderedJsonObject(fields);
}

} // namespace quorvel
