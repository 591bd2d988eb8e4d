#pragma once

#include "core/network/http/http_fwd.h"
#include "features/resolutions/resolution_details.h"
#include "features/resolutions/resolution_item.h"
#include "features/resolutions/vote_outcome.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace quorvel {

class HttpClient;
class OfflineController;
class OfflineStore;
class SecureStore;

// The client of the organisation's resolutions. Each operation is one ServerCall; a refused answer
// becomes a ServerRefusal with the text a screen shows, failures of the shared client pass through.
// A vote that cannot reach the server is kept in the offline store for the sync engine to send later.
class ResolutionsRepository {
public:
    // What the offline path of a vote reaches, asked at the time of the vote so that a store or
    // controller bound after sign-in is the one used. A missing part makes the vote fail as it came.
    struct Offline {
        std::function<std::shared_ptr<SecureStore>()> secureStore;
        std::function<std::shared_ptr<OfflineStore>()> store;
        std::function<OfflineController*()> controller;
    };

    ResolutionsRepository(std::shared_ptr<HttpClient> http, Offline offline);

    // status: "current", "past" or "all".
    QCoro::Task<ResolutionsResponse> list(QString status);
    QCoro::Task<ResolutionDetails> details(QString id);
    // choice: "yes", "no", "abstain" or "needmoreinfo"; answersJson: the vote form's answers.
    QCoro::Task<VoteOutcome> vote(QString id, QString choice, QString note = {},
                                  QString answersJson = QStringLiteral("{}"));
    QCoro::Task<> startVoting(QString id);
    QCoro::Task<> endVoting(QString id);
    QCoro::Task<> voteAgain(QString id);
    // decision: "approved", "notApproved" or "others".
    QCoro::Task<> recordDecision(QString id, QString decision, QString remarks);

    // The vote's body, members in the order the server reads them.
    static QByteArray voteBody(const QString& choice, const QString& note, const QString& answersJson);

private:
    QCoro::Task<> _hostAction(QString id, QString step, QString action, QByteArray body);
    QCoro::Task<VoteOutcome> _submit(ServerCall<> call);
    QCoro::Task<VoteOutcome> _queue(std::exception_ptr failure, QString id, QString choice, QString note,
                                    QString answersJson);

    std::shared_ptr<HttpClient> _http;
    Offline _offline;
};

} // namespace quorvel
