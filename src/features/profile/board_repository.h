#pragma once

#include "core/errors/or_fallback.h"
#include "features/profile/user_board_identity.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <memory>

namespace quorvel {

class HttpClient;

// The board and governance identities kept by the organisation structure. Neither operation fails:
// what cannot be read is left out, and unexpected errors go to the silent report.
class BoardRepository {
public:
    explicit BoardRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently = {});

    // The signed-in user's identity; the empty identity for any answer but a 200 object.
    QCoro::Task<UserBoardIdentity> myIdentity();
    // The identities of these addresses, keyed by lower-case address; a later key that lowers to the
    // same text replaces an earlier one.
    QCoro::Task<QHash<QString, UserBoardIdentity>> identities(QStringList emails);

private:
    // "ar" in the Arabic interface, else "en".
    static QString _lang();

    std::shared_ptr<HttpClient> _http;
    FailureReport _reportSilently;
};

} // namespace quorvel
