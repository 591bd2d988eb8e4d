#include "features/organisation/organisation_providers.h"

#include "core/network/http/dio_provider.h"

namespace quorvel {

const Provider<std::shared_ptr<SubsidiaryRepository>> subsidiaryRepositoryProvider([](Ref& ref) {
    return std::make_shared<SubsidiaryRepository>(ref.watch(dioProvider));
});

} // namespace quorvel
