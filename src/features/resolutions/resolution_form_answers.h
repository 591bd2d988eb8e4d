#pragma once

#include "features/resolutions/resolution_form_item.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// How a form item is shown and answered, from its type trimmed and lower-cased.
enum class FormItemKind {
    heading,   // "section", "header": a title, no answer
    paragraph, // "paragraph" without a question: text to read, no answer
    multiLine, // "paragraph" with a question, "longtext", "textarea"
    oneLine,   // "text", "shorttext" and every type not named here
    radio,     // "radio", "singlechoice"
    checkbox,  // "checkbox", "checkboxes"
    rating,    // "rating": 1 to 5
    matrix,    // "matrix": one column per row
};

FormItemKind formItemKind(const ResolutionFormItem& item);
// Headings and paragraphs without a question take no answer and no comment.
bool takesAnswer(FormItemKind kind);

// The answers of one vote form while it is on the page: filled once from the saved answers, changed
// by the form's controls, and written back as the "answersJson" text that travels with the vote.
class ResolutionFormAnswers {
public:
    using MatrixAnswer = QList<QPair<QString, QString>>;

    ResolutionFormAnswers() = default;
    // Saved answers that are not a JSON object fill nothing.
    ResolutionFormAnswers(QList<ResolutionFormItem> items, const QString& initialAnswersJson);

    const QList<ResolutionFormItem>& items() const { return _items; }

    QString text(const QString& id) const { return _texts.value(id); }
    void setText(const QString& id, const QString& text) { _texts.insert(id, text); }
    QString comment(const QString& id) const { return _comments.value(id); }
    void setComment(const QString& id, const QString& text) { _comments.insert(id, text); }
    // A radio answer cannot be cleared, only changed.
    std::optional<QString> radio(const QString& id) const;
    void chooseRadio(const QString& id, const QString& choice) { _radios.insert(id, choice); }
    // In the order they were ticked.
    QStringList ticked(const QString& id) const { return _ticks.value(id); }
    void setTicked(const QString& id, const QString& choice, bool ticked);
    // "1" to "5".
    std::optional<QString> rating(const QString& id) const;
    void setRating(const QString& id, const QString& digit) { _ratings.insert(id, digit); }
    // The column chosen for each answered row.
    MatrixAnswer matrix(const QString& id) const { return _matrices.value(id); }
    std::optional<QString> matrixColumn(const QString& id, const QString& row) const;
    void setMatrixColumn(const QString& id, const QString& row, const QString& column);

    // One member per answering item in form order, keyed by its id, each followed by its
    // "<id>__comment" when the item has a comment field.
    QString collectAnswersJson() const;

private:
    QList<ResolutionFormItem> _items;
    QHash<QString, QString> _texts;
    QHash<QString, QString> _comments;
    QHash<QString, QString> _radios;
    QHash<QString, QStringList> _ticks;
    QHash<QString, QString> _ratings;
    QHash<QString, MatrixAnswer> _matrices;
};

} // namespace quorvel
