#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace quorvel {

// The answer of the record-decision sheet.
struct DecisionResult {
    // "approved", "notApproved" or "others".
    QString decision;
    // Trimmed; may be empty.
    QString remarks;
};

// One choice of the sheet: a radio mark, the choice's icon and its label, bordered and tinted in the
// choice's colour while selected.
class DecisionChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    DecisionChoiceRow(QString value, const QString& label, AppGlyph icon, std::function<QColor()> color,
                      QWidget* parent = nullptr);
    QString value() const { return _value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _value;
    AppGlyph _icon;
    std::function<QColor()> _color;
};

// The organiser's record of a decision: approved, not approved or other, with optional remarks.
class RecordDecisionSheet : public QWidget {
    Q_OBJECT
public:
    explicit RecordDecisionSheet(QWidget* parent = nullptr);

    QString selected() const;
    QList<DecisionChoiceRow*> rows() const { return _rows; }
    QPlainTextEdit* remarksField() const { return _remarks; }
    QPushButton* recordButton() const { return _record; }
    // Set by the record button, just before the sheet closes.
    std::optional<DecisionResult> result() const { return _result; }

Q_SIGNALS:
    void recorded();

private:
    void _recordPressed();

    QList<DecisionChoiceRow*> _rows;
    QPlainTextEdit* _remarks;
    QPushButton* _record;
    std::optional<DecisionResult> _result;
};

// Shows the sheet over the window of `context`; its answer, or none when it was dismissed.
QCoro::Task<std::optional<DecisionResult>> askDecision(QWidget* context);

} // namespace quorvel
