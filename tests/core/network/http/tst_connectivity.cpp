/*
 * Checks how isConnectivityFailure sorts errors into "server unreachable" and everything else. The
 * data method builds rows of an exception_ptr and the expected verdict, and QtTest runs the test
 * method once per row. The rows go from client failures with a kind, through bare exceptions
 * judged by type or text, to values that carry no exception at all.
 */
#include "core/errors/app_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/offline/connectivity.h"

#include <QTest>
#include <stdexcept>

using namespace quorvel;

// Lets QtTest carry an exception_ptr as a column type. It must stand at global scope, ahead of the
// addColumn and QFETCH that use it.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// Packs a client failure without throwing it. Status 0 means that no answer came, and the
// exception then carries an empty response.
std::exception_ptr clientFailure(HttpErrorKind kind, int status = 0, QString message = {},
                                 std::exception_ptr cause = nullptr)
{
    std::optional<HttpResponse> response;
    if (status) {
        response.emplace();
        response->status = status;
    }
    return std::make_exception_ptr(HttpClientException(kind, HttpRequest{}, message, response, cause));
}
} // namespace

class ConnectivityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifiesFailures_data();
    void classifiesFailures();
};

void ConnectivityTest::classifiesFailures_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("unreachable");
    using K = HttpErrorKind;
    QTest::newRow("connection time-out") << clientFailure(K::connectionTimeout) << true;
    QTest::newRow("send time-out") << clientFailure(K::sendTimeout) << true;
    QTest::newRow("receive time-out") << clientFailure(K::receiveTimeout) << true;
    QTest::newRow("connection error") << clientFailure(K::connectionError) << true;
    // The message here, like the one in the cancel row, speaks of a connection failure, yet the
    // verdict is false: for these kinds the text has no say.
    QTest::newRow("bad certificate") << clientFailure(K::badCertificate, 0, "connection refused") << false;
    QTest::newRow("cancel") << clientFailure(K::cancel, 0, "timed out") << false;
    // The statuses form a list, not a range: 500 and 502 to 504 count as unreachable, 501 and 505
    // below do not.
    for (int status : {408, 500, 502, 503, 504})
        QTest::addRow("bad answer %d", status) << clientFailure(K::badResponse, status) << true;
    for (int status : {400, 401, 403, 404, 501, 505})
        QTest::addRow("bad answer %d", status) << clientFailure(K::badResponse, status) << false;
    // The text "x" gives no hint, so the verdict has to come from the type of the cause.
    QTest::newRow("unknown, socket cause")
        << clientFailure(K::unknown, 0, {}, std::make_exception_ptr(SocketException("x"))) << true;
    QTest::newRow("unknown, time-out cause")
        << clientFailure(K::unknown, 0, {}, std::make_exception_ptr(TimeoutException("x"))) << true;
    QTest::newRow("unknown, message names failure")
        << clientFailure(K::unknown, 0, "Failed host lookup: 'x'") << true;
    // The outer message says nothing useful, so the text of the cause must be looked at too.
    QTest::newRow("unknown, cause text names failure")
        << clientFailure(K::unknown, 0, "oops",
                         std::make_exception_ptr(std::runtime_error("No route to host")))
        << true;
    QTest::newRow("unknown, plain") << clientFailure(K::unknown, 0, "FormatException: bad json") << false;
    QTest::newRow("socket error") << std::make_exception_ptr(SocketException("anything")) << true;
    QTest::newRow("time-out") << std::make_exception_ptr(TimeoutException("anything")) << true;
    // The capitals require a text match that ignores case.
    QTest::newRow("text: connection reset")
        << std::make_exception_ptr(std::runtime_error("Connection RESET by peer")) << true;
    QTest::newRow("text: software caused connection abort")
        << std::make_exception_ptr(std::runtime_error("Software caused connection abort")) << true;
    QTest::newRow("text: SocketException")
        << std::make_exception_ptr(std::runtime_error("SocketException: x")) << true;
    QTest::newRow("program's own error")
        << std::make_exception_ptr(AppException("Failed to load meetings (404).")) << false;
    QTest::newRow("empty text") << std::make_exception_ptr(std::runtime_error("")) << false;
    // An int has no what() to read, so the classifier must cope with values outside
    // std::exception.
    QTest::newRow("not an exception") << std::make_exception_ptr(42) << false;
    // Null has to be caught before a rethrow, because std::rethrow_exception on a null pointer is
    // undefined.
    QTest::newRow("nothing") << std::exception_ptr() << false;
}

void ConnectivityTest::classifiesFailures()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, unreachable);
    QCOMPARE(isConnectivityFailure(error), unreachable);
}

QTEST_GUILESS_MAIN(ConnectivityTest)
#include "tst_connectivity.moc"
