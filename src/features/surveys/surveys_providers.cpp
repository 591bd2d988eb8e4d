/*
 * Ties the survey requests to the app's state: one provider builds the repository over the HTTP
 * client it watches, and the loaders fetch that repository on each run and await a single call on
 * it.
 */
#include "features/surveys/surveys_providers.h"

#include "session/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<SurveysRepository>> surveysRepositoryProvider([](Ref& ref) {
    return std::make_shared<SurveysRepository>(ref.watch(dioProvider));
});

const FutureProvider<SurveysResponse>
    surveysProvider(autoDispose, [](Ref& ref) -> QCoro::Task<SurveysResponse> {
        // The local shared_ptr keeps the repository alive in the coroutine frame until the request
        // ends, even if the provider has replaced it meanwhile.
        const std::shared_ptr<SurveysRepository> repository = ref.read(surveysRepositoryProvider);
        co_return co_await repository->list();
    });

const FutureProvider<SurveyDetails>::Family<QString>
    surveyDetailsProvider(autoDispose, [](Ref& ref, QString surveyId) -> QCoro::Task<SurveyDetails> {
        const std::shared_ptr<SurveysRepository> repository = ref.read(surveysRepositoryProvider);
        co_return co_await repository->details(surveyId);
    });

const FutureProvider<SurveyResults>::Family<QString>
    surveyResultsProvider(autoDispose, [](Ref& ref, QString surveyId) -> QCoro::Task<SurveyResults> {
        const std::shared_ptr<SurveysRepository> repository = ref.read(surveysRepositoryProvider);
        co_return co_await repository->results(surveyId);
    });

} // namespace quorvel
