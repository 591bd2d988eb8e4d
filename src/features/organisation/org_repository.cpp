/*
 * Resolves a typed organisation address into an Organization with one HTTP exchange. The address
 * is normalised and checked before a client exists, so unusable input causes no traffic. Failures
 * then come from three places: the transport, the refusals declared in infoCall, and an answer
 * whose details are incomplete. Each is turned into an OrgResolveException carrying a sentence for
 * the user.
 */
#include "features/organisation/org_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "features/organisation/org_resolve_exception.h"
#include "features/organisation/organization_info.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The three time-outs share one sentence, since the user can act on them in the same way. Kinds
// not named here, present or added later, read as an unreachable server.
OrgResolveException transportFailure(const HttpClientException& e)
{
    switch (e.kind()) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
        return OrgResolveException(QString::fromLatin1(OrgRepository::kTooSlow));
    case HttpErrorKind::badCertificate:
        return OrgResolveException(QString::fromLatin1(OrgRepository::kUntrusted));
    default:
        return OrgResolveException(QString::fromLatin1(OrgRepository::kUnreachable));
    }
}

// No base address, only "Accept", the discovery time-outs, every status below 500 as an answer (the
// client's own rule); none of the session's steps.
std::shared_ptr<HttpClient> discoveryClient(Clock* clock)
{
    HttpClientOptions options;
    options.connectTimeout = OrgRepository::kTimeout;
    options.receiveTimeout = OrgRepository::kTimeout;
    options.headers = {{"Accept", "application/json"}};
    options.clock = clock;
    return HttpClient::create(std::move(options));
}

void refuseNotAnOrganization(const HttpResponse&)
{
    throw OrgResolveException(QString::fromLatin1(OrgRepository::kNotAnOrganization));
}

// The organisation's details: any 2xx with an object is an answer; anything else is no organisation.
ServerCall<OrganizationInfo> infoCall(QString address)
{
    // A 404 gets its own sentence because it means no organisation lives there. Other refused
    // statuses go to the general handler, which puts the number in the text: 403 gives "unexpected
    // response (403)".
    return {
        .path = std::move(address),
        .success = Success::any2xx(AnswerBody::object),
        .refuseFor = {{404, &refuseNotAnOrganization}},
        .refuse =
            [](const HttpResponse& r) {
                throw OrgResolveException(OrgRepository::unexpectedResponse(r.status));
            },
        .read = objectOf(&OrganizationInfo::fromJson),
    };
}

} // namespace

QString OrgRepository::unexpectedResponse(int status)
{
    return u"That server returned an unexpected response (%1). Check the address and try again."_s.arg(
        status);
}

QCoro::Task<Organization> OrgRepository::resolve(QString address)
{
    const QString normalized = normalizeOrgUrl(address);
    if (normalized.isEmpty() || addressHost(normalized).isEmpty())
        throw OrgResolveException(QString::fromLatin1(kInvalidAddress));

    // Made for this exchange alone; dropping it when the exchange ends closes its connections.
    const std::shared_ptr<HttpClient> client = discoveryClient(_clock);
    // Both outcomes are held outside the try block, so the translated failure is thrown only after
    // the handler has been left.
    std::optional<OrganizationInfo> answer;
    std::optional<OrgResolveException> failure;
    try {
        // The client has no base address, so the path has to carry the whole normalised address.
        // An OrgResolveException thrown by a refusal is not an HttpClientException and passes this
        // handler unchanged.
        answer = co_await client->call(infoCall(normalized + u"/License/OrganizationInfo"_s));
    } catch (const HttpClientException& e) {
        failure = transportFailure(e);
    }
    if (failure)
        throw *failure;

    const OrganizationInfo& info = *answer;
    // A successful status is not enough: the body must also report success and hold both a name
    // and an API address.
    if (!info.isValid())
        throw OrgResolveException(QString::fromLatin1(kInvalidDetails));
    Organization found;
    // The address kept is the one the user typed, normalised, not one taken from the answer. Both
    // dates stay unset here; OrganizationsNotifier::upsert fills them in when it saves a new
    // entry.
    found.url = normalized;
    found.apiUrl = normalizeOrgUrl(info.organizationApiUrl);
    found.customerName = info.customerName;
    co_return found;
}

} // namespace quorvel
