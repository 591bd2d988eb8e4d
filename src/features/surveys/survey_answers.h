#pragma once

#include "features/surveys/survey_details.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The answers a member gives on the answering page, kept per question id until they are sent as one
// JSON document. The stores are the only record of the answers; the page's fields show what they hold.
class SurveyAnswers {
public:
    // A matrix's answered rows, in the order they were first answered: row label, column label.
    using MatrixCells = QList<QPair<QString, QString>>;

    QString comment(const QString& id) const { return _comments.value(id); }
    QString single(const QString& id) const { return _singles.value(id); }
    QStringList ticked(const QString& id) const { return _ticked.value(id); }
    QString choiceComment(const QString& id) const { return _choiceComments.value(id); }
    MatrixCells matrix(const QString& id) const { return _matrix.value(id); }
    QString matrixCell(const QString& id, const QString& row) const;

    void setComment(const QString& id, const QString& text) { _comments.insert(id, text); }
    void choose(const QString& id, const QString& choice) { _singles.insert(id, choice); }
    // Ticking adds the choice at the end; unticking removes it.
    void setTicked(const QString& id, const QString& choice, bool ticked);
    void setChoiceComment(const QString& id, const QString& text) { _choiceComments.insert(id, text); }
    // A row answered again keeps its place.
    void setMatrixCell(const QString& id, const QString& row, const QString& column);

    // Fills the stores from an earlier answer, but only while the comment, choice, ticked and matrix
    // stores are all empty (so it never overwrites what the member changed). Text that is not a JSON
    // object counts as no answer.
    void hydrate(const QList<SurveyQuestion>& items, const QString& answersJson);

    // Whether a question counts as answered for the progress line.
    bool isAnswered(const SurveyQuestion& q) const;
    // The first mandatory question left unanswered, as the message the member sees; none when the
    // answer may be sent.
    std::optional<QString> validate(const QList<SurveyQuestion>& items) const;
    // The answers document: keys in item order, empty answers left out.
    QByteArray build(const QList<SurveyQuestion>& items) const;

    // The types a member answers.
    static bool isAnswerable(const QString& type);

private:
    bool _nothingStored() const;

    QHash<QString, QString> _comments;
    QHash<QString, QString> _singles;
    QHash<QString, QStringList> _ticked;
    QHash<QString, QString> _choiceComments;
    QHash<QString, MatrixCells> _matrix;
};

} // namespace quorvel
