#pragma once

#include "core/state/async_value.h"
#include "features/surveys/survey_results.h"

#include <QCoroTask>
#include <QWidget>

class QMenu;
class QToolButton;

namespace quorvel {

class AsyncValueWidget;
class ProviderScope;

// The organisers' page of one survey: how many members answered, how the answers of each question are
// spread, and the server's CSV and PDF exports of them.
class SurveyResultsScreen : public QWidget {
    Q_OBJECT
public:
    SurveyResultsScreen(ProviderScope& scope, QString surveyId, QString title, QWidget* parent = nullptr);

    AsyncValueWidget* body() const { return _body; }
    QToolButton* exportButton() const { return _exportButton; }
    QMenu* exportMenu() const { return _menu; }

    // Downloads the server's file ("pdf" or "csv") and opens it.
    void exportAs(const QString& format);
    // Loads the results again, keeping the current ones on screen meanwhile.
    void refresh();

private:
    void _show(const AsyncValue<SurveyResults>& value);
    QWidget* _build(const SurveyResults& results);
    QWidget* _summary(const SurveyResults& results);
    QWidget* _questionCard(const SurveyQuestionResult& q);
    QCoro::Task<> _export(QString format);

    ProviderScope& _scope;
    QString _surveyId;
    QString _title;
    AsyncValueWidget* _body;
    QToolButton* _exportButton;
    QMenu* _menu;
};

} // namespace quorvel
