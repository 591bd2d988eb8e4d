#pragma once

#include "core/state/async_value.h"
#include "core/widgets/kit_text.h"
#include "features/surveys/survey_answers.h"
#include "features/surveys/survey_details.h"
#include "features/surveys/ui/survey_bar.h"

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AsyncValueWidget;
class BusyButtonFace;
class PageScaffold;
class ProviderScope;

// The page on which a member answers one survey, sees an earlier answer and changes it while the
// server allows it. The answers live in the page's stores until they are sent as one document.
class SurveyTakeScreen : public QWidget {
    Q_OBJECT
public:
    SurveyTakeScreen(ProviderScope& scope, QString surveyId, QString title, QWidget* parent = nullptr);

    const SurveyAnswers& answers() const { return _answers; }
    SurveyAnswers& answers() { return _answers; }
    bool isSubmitting() const { return _submitting; }
    AsyncValueWidget* body() const { return _body; }
    // Null while the survey is not loaded or cannot be changed.
    QPushButton* submitButton() const { return _submit; }
    // Shown for organisers only.
    QToolButton* resultsAction() const { return _resultsAction; }

    // Checks the answers and sends them.
    void submit();
    // Shows the stores' answers again in every control and the header's progress.
    void redraw();

private:
    void _show(const AsyncValue<SurveyDetails>& value);
    QWidget* _build(const SurveyDetails& details);
    QWidget* _headerCard();
    QWidget* _question(const SurveyQuestion& q);
    QWidget* _control(const SurveyQuestion& q);
    QWidget* _choices(const SurveyQuestion& q);
    QWidget* _matrix(const SurveyQuestion& q);
    QWidget* _submitBar();
    QCoro::Task<> _send();
    void _openResults();

    ProviderScope& _scope;
    QString _surveyId;
    QString _title;
    SurveyDetails _details;
    SurveyAnswers _answers;
    bool _submitting = false;

    PageScaffold* _page;
    AsyncValueWidget* _body;
    QToolButton* _resultsAction;
    QPointer<QPushButton> _submit;
    BusyButtonFace* _submitFace = nullptr;
    QPointer<SurveyBar> _progress;
    QPointer<KitText> _progressText;
    // Each control brings itself back in line with the stores.
    QList<std::function<void()>> _syncs;
};

} // namespace quorvel
