/*
 * Derives the company views of the app from two sources, the workspace list and the mapping from
 * workspace id to company. workspaceCompaniesProvider loads the mapping from the list; the
 * synchronous providers then join the two by workspace id, and the focused and menu companies
 * build on those results. The joins watch their sources before any early return, so a later change
 * to any of them recomputes the result. Logos and organisation discovery are separate from this
 * chain.
 */
#include "features/organisation/organisation_providers.h"

#include "core/network/http/http_client.h"
#include "domain/time_limited.h"
#include "session/dio_provider.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/workspaces_providers.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

// Gives null while the list is pending or failed, and a non-null pointer to an empty list when the
// user has no workspaces. The pointer leads into the argument, so callers keep the AsyncValue in a
// local for as long as they use it.
const QList<WorkspaceItem>* workspacesOf(const AsyncValue<QList<WorkspaceItem>>& list)
{
    return list.hasError() ? nullptr : list.valueOrNull();
}

// Returns a copy, empty when pending or failed, so callers can look up ids without checking the
// state first.
WorkspaceCompanies mappingOf(const AsyncValue<WorkspaceCompanies>& mapping)
{
    const WorkspaceCompanies* value = mapping.hasError() ? nullptr : mapping.valueOrNull();
    return value ? *value : WorkspaceCompanies();
}

// The bytes of a logo, or none when the answer is no image.
QCoro::Task<std::optional<QByteArray>> fetchLogo(std::shared_ptr<HttpClient> http, QString address)
{
    const ServerCall<std::optional<QByteArray>> call{
        .path = address,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        // Any other answer is no image (an empty inner value), not a refusal.
        .otherwise = std::optional<QByteArray>(),
        .read = [](const HttpResponse& r) { return std::optional<QByteArray>(r.bytes); },
    };
    co_return co_await http->call(call);
}

} // namespace

// Watching the client means a replaced client also yields a new repository.
const Provider<std::shared_ptr<SubsidiaryRepository>> subsidiaryRepositoryProvider([](Ref& ref) {
    return std::make_shared<SubsidiaryRepository>(ref.watch(dioProvider));
});

const FutureProvider<WorkspaceCompanies>
    workspaceCompaniesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<WorkspaceCompanies> {
        const std::shared_ptr<SubsidiaryRepository> repository = ref.read(subsidiaryRepositoryProvider);
        // The list is watched through its future, so a new list reruns the mapping, and a failed
        // one throws here and fails this provider too. The repository was only read, so replacing
        // it doesn't trigger a rerun.
        const QList<WorkspaceItem> workspaces = co_await ref.watch(myWorkspacesProvider.future);
        QStringList ids;
        for (const WorkspaceItem& w : workspaces)
            ids.append(w.id);
        co_return co_await repository->workspaceCompanies(ids);
    });

const Provider<QList<CompanyBranding>> myCompaniesProvider(autoDispose, [](Ref& ref) {
    const WorkspaceCompanies mapping = mappingOf(ref.watch(workspaceCompaniesProvider));
    const AsyncValue<QList<WorkspaceItem>> list = ref.watch(myWorkspacesProvider);
    // The mapping is keyed and sorted by workspace id; the server answers in the order of the ids it
    // was sent, which is the order of the workspace list, so that order decides which entry of a
    // company comes first.
    QList<CompanyBranding> inOrder;
    if (const QList<WorkspaceItem>* workspaces = workspacesOf(list)) {
        for (const WorkspaceItem& w : *workspaces) {
            const auto it = mapping.constFind(w.id);
            if (it != mapping.cend())
                inOrder.append(*it);
        }
    }
    // Reached when the list is unavailable or none of its workspaces has a company; the mapping's
    // own order by workspace id then stands in.
    if (inOrder.isEmpty())
        inOrder = mapping.values();
    QList<CompanyBranding> companies;
    QSet<QString> seen;
    for (const CompanyBranding& company : std::as_const(inOrder)) {
        // The first entry of a company wins. With workspaces w2 and w1 listed in that order and
        // both owned by company 7, the entry of w2 is kept. Entries without a company id are
        // dropped, as nothing could select them.
        if (company.companyId.isEmpty() || seen.contains(company.companyId))
            continue;
        seen.insert(company.companyId);
        companies.append(company);
    }
    // A stable sort keeps companies whose lower-cased names are equal in the order found above, so
    // the result doesn't vary between runs.
    std::stable_sort(companies.begin(), companies.end(),
                     [](const CompanyBranding& a, const CompanyBranding& b) {
                         return a.name().toLower() < b.name().toLower();
                     });
    return companies;
});

const Provider<std::optional<CompanyBranding>>
    activeSubsidiaryProvider(autoDispose, [](Ref& ref) -> std::optional<CompanyBranding> {
        const QString selected = ref.watch(selectedWorkspaceProvider);
        const AsyncValue<QList<WorkspaceItem>> list = ref.watch(myWorkspacesProvider);
        const WorkspaceCompanies mapping = mappingOf(ref.watch(workspaceCompaniesProvider));
        const QList<WorkspaceItem>* workspaces = workspacesOf(list);
        // A blank selection is refused before the search, so it can't match a workspace with a
        // blank name.
        if (selected.trimmed().isEmpty() || !workspaces)
            return std::nullopt;
        for (const WorkspaceItem& w : *workspaces) {
            // The selection is a workspace name and is compared exactly. The first workspace of
            // that name settles the result: if it has no company, the answer is none and later
            // ones of the same name are not tried.
            if (w.name == selected) {
                const auto it = mapping.constFind(w.id);
                return it == mapping.cend() ? std::nullopt : std::optional(*it);
            }
        }
        return std::nullopt;
    });

const Provider<std::optional<CompanyBranding>>
    focusedCompanyProvider(autoDispose, [](Ref& ref) -> std::optional<CompanyBranding> {
        const std::optional<QString> selected = ref.watch(selectedCompanyProvider);
        const QList<CompanyBranding> companies = ref.watch(myCompaniesProvider);
        const std::optional<CompanyBranding> active = ref.watch(activeSubsidiaryProvider);
        // A selected id that is not among the user's companies is passed over. With c9 selected
        // and only c1 and c2 available, the company of the selected workspace is returned.
        if (selected) {
            for (const CompanyBranding& company : companies) {
                if (company.companyId == *selected)
                    return company;
            }
        }
        return active;
    });

const Provider<std::optional<CompanyBranding>>
    menuBrandCompanyProvider(autoDispose, [](Ref& ref) -> std::optional<CompanyBranding> {
        const std::optional<CompanyBranding> focused = ref.watch(focusedCompanyProvider);
        const QList<CompanyBranding> companies = ref.watch(myCompaniesProvider);
        if (focused)
            return focused;
        // With two or more companies and none focused there is no clear choice, so the menu gets
        // no company brand.
        if (companies.size() == 1)
            return companies.first();
        return std::nullopt;
    });

const Provider<QHash<QString, CompanyBranding>> workspaceNameCompanyProvider(autoDispose, [](Ref& ref) {
    const AsyncValue<QList<WorkspaceItem>> list = ref.watch(myWorkspacesProvider);
    const WorkspaceCompanies mapping = mappingOf(ref.watch(workspaceCompaniesProvider));
    QHash<QString, CompanyBranding> byName;
    if (const QList<WorkspaceItem>* workspaces = workspacesOf(list)) {
        for (const WorkspaceItem& w : *workspaces) {
            const auto it = mapping.constFind(w.id);
            // The key for " Board " is "board", so a lookup has to trim and lower-case its name in
            // the same way. When two workspaces share a key, the later one in the list replaces
            // the earlier.
            if (it != mapping.cend() && !w.name.trimmed().isEmpty())
                byName.insert(w.name.trimmed().toLower(), *it);
        }
    }
    return byName;
});

const Provider<QStringList> selectedCompanyWorkspaceNamesProvider(autoDispose, [](Ref& ref) {
    const std::optional<QString> selected = ref.watch(selectedCompanyProvider);
    const AsyncValue<QList<WorkspaceItem>> list = ref.watch(myWorkspacesProvider);
    const WorkspaceCompanies mapping = mappingOf(ref.watch(workspaceCompaniesProvider));
    QStringList names;
    const QList<WorkspaceItem>* workspaces = workspacesOf(list);
    if (!selected || !workspaces)
        return names;
    QSet<QString> ids;
    // Works in two passes: first collect the ids the company owns, then walk the workspace list.
    // Taking names straight from the mapping would order them by id instead of by list position.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (it->companyId == *selected)
            ids.insert(it.key());
    }
    for (const WorkspaceItem& w : *workspaces) {
        if (ids.contains(w.id) && !names.contains(w.name))
            names.append(w.name);
    }
    return names;
});

const FutureProvider<std::optional<QByteArray>>::Family<QString>
    workspaceLogoProvider([](Ref& ref, QString address) -> QCoro::Task<std::optional<QByteArray>> {
        address = address.trimmed();
        // A blank address ends here without a request.
        if (address.isEmpty())
            co_return std::nullopt;
        const std::shared_ptr<HttpClient> http = ref.read(dioProvider);
        try {
            // The time limit wraps the logo's own optional in a second one, and value_or flattens
            // the two: no result within the limit and an answer that is no image both become none.
            co_return (
                co_await withTimeLimit(fetchLogo(http, address), *http->options().clock, kWorkspaceLogoLimit))
                .value_or(std::nullopt);
        } catch (...) {
            // Every exception becomes an ordinary empty value, so watchers see a workspace without
            // a logo and not an error state.
            co_return std::nullopt;
        }
    });

const NotifierProvider<OrganizationsNotifier> organizationsProvider;

// Uses the same clock provider as OrganizationsNotifier, so overriding it moves the discovery
// time-outs and the saved dates together.
const Provider<std::shared_ptr<OrgRepository>> orgRepositoryProvider([](Ref& ref) {
    return std::make_shared<OrgRepository>(ref.watch(organizationsClockProvider));
});

} // namespace quorvel
