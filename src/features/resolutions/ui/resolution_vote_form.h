#pragma once

#include "features/resolutions/resolution_form_answers.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// A resolution's vote form on its detail page: each item shown by its kind, prefilled once from the
// saved answers; the answers stay as typed while the page reloads the resolution around it.
class ResolutionVoteForm : public QWidget {
    Q_OBJECT
public:
    ResolutionVoteForm(QList<ResolutionFormItem> items, const QString& initialAnswersJson, bool readOnly,
                       QWidget* parent = nullptr);

    // The answers as the "answersJson" text of a vote.
    QString collectAnswersJson() const { return _answers.collectAnswersJson(); }
    const ResolutionFormAnswers& answers() const { return _answers; }
    bool isReadOnly() const { return _readOnly; }
    // Locks or unlocks every control; the answers stay.
    void setReadOnly(bool readOnly);

private:
    void _addItem(const ResolutionFormItem& item);
    QWidget* _label(const ResolutionFormItem& item);
    QWidget* _textField(const ResolutionFormItem& item, bool multiLine);
    QWidget* _radios(const ResolutionFormItem& item);
    QWidget* _checkboxes(const ResolutionFormItem& item);
    QWidget* _rating(const ResolutionFormItem& item);
    QWidget* _matrix(const ResolutionFormItem& item);
    QWidget* _commentField(const ResolutionFormItem& item);

    ResolutionFormAnswers _answers;
    bool _readOnly;
    QVBoxLayout* _column;
    // Every control that takes a tap or typing, to lock them together.
    QList<QWidget*> _controls;
};

} // namespace quorvel
