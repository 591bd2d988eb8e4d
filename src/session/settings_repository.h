#pragma once

#include "domain/document_settings.h"
#include "domain/general_settings.h"
#include "domain/meeting_settings.h"
#include "domain/resolution_settings.h"
#include "domain/review_room_settings.h"
#include "domain/security_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>

namespace quorvel {

class HttpClient;

// GETs one settings group; throws ServerRefusal "Failed to load <group> settings (<status>)." unless
// the answer is a 200 with a JSON object. The client's own failures pass through.
QCoro::Task<QJsonObject> fetchSettingsGroup(std::shared_ptr<HttpClient> client, QString path,
                                            QString groupName);
// The diagnostics line of every general-settings read, so a missing switch can be traced to the answer.
void logGeneralSettingsRead(const QJsonObject& answer, const GeneralSettings& read);

// Reads one group of the organisation's settings through the shared client.
template <class Record> class SettingsRepository {
public:
    explicit SettingsRepository(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

    QCoro::Task<Record> get()
    {
        const QJsonObject answer = co_await fetchSettingsGroup(_client, QString::fromLatin1(Record::kPath),
                                                               QString::fromLatin1(Record::kGroupName));
        Record record = Record::fromJson(answer);
        if constexpr (std::is_same_v<Record, GeneralSettings>)
            logGeneralSettingsRead(answer, record);
        co_return record;
    }

private:
    std::shared_ptr<HttpClient> _client;
};

using GeneralSettingsRepository = SettingsRepository<GeneralSettings>;
using SecuritySettingsRepository = SettingsRepository<SecuritySettings>;
using MeetingSettingsRepository = SettingsRepository<MeetingSettings>;
using ResolutionSettingsRepository = SettingsRepository<ResolutionSettings>;
using DocumentSettingsRepository = SettingsRepository<DocumentSettings>;
using ReviewRoomSettingsRepository = SettingsRepository<ReviewRoomSettings>;

} // namespace quorvel
