#pragma once

#include "features/live/live_agenda_item.h"
#include "features/live/live_chat_message.h"
#include "features/live/live_device.h"
#include "features/live/live_lifecycle.h"
#include "features/live/live_participant.h"
#include "features/live/live_vote.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// A running meeting as the server describes it to the user at one moment: its state, the user's
// rights, who presents what, the roster, agenda, chat and votes. Read afresh on every poll; values
// may come from several places of the answer and the first usable one wins.
struct LiveSnapshot {
    QString state;
    QString sessionDayId;
    bool isOrganizer = false;
    bool canManageLifecycle = false;
    bool canControlSync = false;
    bool canJoinNow = false;
    QString participantSessionId;
    QString role;
    QString presenterName;
    QString presentedDocumentId;
    QString presentedDocumentTitle;
    int documentPageNumber = 1;
    bool waitingForOrganizerStart = false;
    QList<LiveParticipant> participants;
    QList<LiveAgendaItem> agendaItems;
    // Oldest first.
    QList<LiveChatMessage> chats;
    // Changes whenever the meeting's annotations change; the annotations themselves are not kept.
    QString annotationsSignature;
    bool screensLocked = false;
    QString controllerSessionId;
    QString controllerName;
    bool isControlledByCurrentUser = false;
    QList<LiveDevice> myDevices;
    QString activeAgendaItemId;
    // Agenda item id → its state.
    QHash<QString, QString> agendaStates;
    // The server's order: the first is the latest.
    QList<LiveVote> votes;

    static LiveSnapshot fromJson(const QJsonObject& j);

    // The state in lower case without "-", "_" and blanks.
    QString _collapsedState() const;
    bool isEnded() const;
    bool isStarted() const;
    LiveLifecycle lifecycle() const;
    bool canHost() const;
    bool hasPresentedDocument() const;
    bool iAmController() const;
    bool canPresent() const { return canControlSync || canHost(); }
    QString activePresenterName() const { return controllerName.isEmpty() ? presenterName : controllerName; }
    bool hasMultipleDevices() const { return myDevices.size() >= 2; }
    QString controllingOtherDeviceName() const;
    bool controlledByMyOtherDevice() const;
    QString agendaStateFor(const QString& id) const { return agendaStates.value(id); }
    bool isAgendaItemClosed(const QString& id) const;
    bool isCurrentAgendaItem(const QString& id) const { return !id.isEmpty() && id == activeAgendaItemId; }
    std::optional<LiveVote> openLiveVote() const;
    std::optional<LiveVote> latestLiveVote() const;

    // The id a snapshot gives for "no document".
    static constexpr QLatin1StringView kNoDocumentId{"00000000-0000-0000-0000-000000000000"};
    // The signature of a list of annotations (see annotationsSignature).
    static QString signatureOf(const QJsonValue& annotations);
};

} // namespace quorvel
