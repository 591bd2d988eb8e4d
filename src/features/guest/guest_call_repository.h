#pragma once

#include "features/guest/guest_ticket.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// A guest's client of the server that runs a call: no sign-in, no device headers, nothing cached or
// logged. Made for one join attempt and kept for its polls. Every failure gives none.
class GuestCallRepository {
public:
    static constexpr std::chrono::seconds kConnectTimeout{15};
    static constexpr std::chrono::seconds kReceiveTimeout{25};

    // `baseAddress` as the join screen prepares it (guestServerAddress); an address that is not a
    // plain http or https server is refused, and nothing is ever sent.
    explicit GuestCallRepository(const QString& baseAddress,
                                 std::chrono::milliseconds receiveTimeout = kReceiveTimeout);

    // Asks to join the call with this code under this name.
    QCoro::Task<std::optional<GuestTicket>> join(QString code, QString name);
    // The ticket's current state.
    QCoro::Task<std::optional<GuestTicket>> poll(QString ticketId);

private:
    QCoro::Task<std::optional<GuestTicket>> _ticket(QByteArray method, QString path,
                                                    std::optional<QByteArray> body);

    std::shared_ptr<HttpClient> _http; // none for a refused address
};

} // namespace quorvel
