#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/surveys/surveys_repository.h"

#include <QString>
#include <memory>

namespace quorvel {

// The one survey client, over the shared HTTP client: a new client (another organisation) makes a new
// repository, so no request goes to the previous server.
extern const Provider<std::shared_ptr<SurveysRepository>> surveysRepositoryProvider;

// The member's surveys.
extern const FutureProvider<SurveysResponse> surveysProvider;
// Per survey id.
extern const FutureProvider<SurveyDetails>::Family<QString> surveyDetailsProvider;
extern const FutureProvider<SurveyResults>::Family<QString> surveyResultsProvider;

} // namespace quorvel
