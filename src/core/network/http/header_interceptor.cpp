/*
 * Adds the identifying headers to each outgoing request. Those for sign-in and device come from
 * asynchronous reads, so they are kept between requests together with the store's change count and
 * read again once that count has moved. Company, correlation id, source and screen are worked out
 * afresh every time.
 */
#include "core/network/http/header_interceptor.h"

#include "core/device/device_identity.h"
#include "core/errors/system_error_reporter.h"
#include "core/storage/secure_store.h"

namespace quorvel {

namespace {
// Header values come from stored or server-given text: a line break would start a header of its own.
QByteArray headerValue(const QString& text)
{
    QString value = text;
    // Removes every character below 0x20 and 0x7f, tabs included: "ab\r\nc" becomes "abc". The
    // rest is sent as UTF-8.
    value.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    return value.toUtf8();
}

bool present(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}
} // namespace

// The store and the identity must not be null, since requests to the base host use them unchecked.
// Either function may be empty, which counts as an empty text.
HeaderInterceptor::HeaderInterceptor(std::shared_ptr<SecureStore> store,
                                     std::shared_ptr<DeviceIdentity> identity,
                                     std::function<QString()> selectedCompanyId,
                                     std::function<QString()> currentScreen)
    : _store(std::move(store))
    , _identity(std::move(identity))
    , _selectedCompanyId(std::move(selectedCompanyId))
    , _currentScreen(std::move(currentScreen))
{
}

QCoro::Task<HttpHeaders> HeaderInterceptor::_readSignInHeaders()
{
    // Taken before the first read, so that a change during any of the awaits shows. If the count
    // is 5 here and 6 at the end, nothing is kept, and the next request reads again starting from
    // 6.
    const quint64 changesBefore = _store->changeCount();
    HttpHeaders headers;
    const std::optional<QString> token = co_await _store->readToken();
    if (present(token))
        headers.append({"Authorization", "Bearer " + headerValue(*token)});
    const QString fingerprint = co_await _identity->fingerprint();
    headers.append({"X-Device-Fingerprint", headerValue(fingerprint)});
    const QString deviceName = co_await _identity->resolveDeviceName();
    headers.append({"X-Device-Name", headerValue(deviceName)});
    const StoredUser user = co_await _store->readUser();
    if (present(user.userId))
        headers.append({"X-Desktop-UserId", headerValue(*user.userId)});
    if (present(user.userName))
        headers.append({"X-Desktop-User", headerValue(*user.userName)});
    if (present(user.email))
        headers.append({"X-Desktop-Email", headerValue(*user.email)});
    // A change while they were read may have come between two of them (a fingerprint made on the way
    // is one): they are kept only when nothing changed.
    if (_store->changeCount() == changesBefore)
        _signIn = SignInHeaders{.storeChanges = changesBefore, .headers = headers};
    // Returned even when they were not kept: this request still goes out with what was read.
    co_return headers;
}

QCoro::Task<InterceptorResult> HeaderInterceptor::onRequest(HttpRequest* request)
{
    // The token, device and user headers go to the base host only; a request to another host skips
    // the reads altogether.
    if (request->targetsBaseHost()) {
        HttpHeaders signIn;
        if (_signIn && _signIn->storeChanges == _store->changeCount())
            signIn = _signIn->headers;
        else
            signIn = co_await _readSignInHeaders();
        for (const auto& [name, value] : signIn)
            request->setHeader(name, value);
    }
    // Asked for on each request, so a newly selected company applies from the next one. A blank id
    // sends no header.
    const QString company = _selectedCompanyId ? _selectedCompanyId().trimmed() : QString();
    if (!company.isEmpty())
        request->setHeader("X-Company-Id", headerValue(company));
    request->setHeader("X-Correlation-Id", SystemErrorReporter::newCorrelationId().toLatin1());
    request->setHeader("X-Client-Source", SystemErrorReporter::sourceName().toLatin1());
    // Without a usable screen name the header is left out, not sent empty.
    const std::optional<QString> screen =
        SystemErrorReporter::headerSafe(_currentScreen ? _currentScreen() : QString());
    if (screen)
        request->setHeader("X-Client-Screen", screen->toLatin1());
    co_return InterceptorResult::next();
}

} // namespace quorvel
