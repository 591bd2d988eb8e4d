#pragma once

#include "core/pack/agenda_nav_item.h"
#include "features/reviewpack/review_pack_bundle.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class Clock;
class IntNotifier;

// What the pack reader opens and how it may be used.
struct ReviewPackParams {
    // A meeting id, a review-room id, or "dc:" and a document-centre file id.
    QString meetingId{};
    QString title{};
    QString sessionDayId{}; // empty: the whole meeting
    // Shown inside the live workspace: the body alone, without app bar, drawer or menu.
    bool embedded = false;
    bool canAnnotate = false;
    bool linksEnabled = false;
    // Open the final pack of an ended meeting first.
    bool preferFinal = false;
    // The document to open or annotate.
    std::optional<QString> documentId{};
    // Gives the PDF bytes instead of the pack endpoints.
    std::function<QCoro::Task<QByteArray>()> loader{};
    // Behind "Open original" on the error view.
    std::function<void()> onOpenOriginal{};
    // Annotations are agenda-review feedback.
    bool reviewFeedback = false;
    // Filled by the reader; owned by the host.
    ReviewPackController* controller = nullptr;
    // The host's own full-screen switch, used instead of the built-in full-screen reader.
    std::function<void()> onToggleFullscreen{};
    // Signing mode: only the user's signature placeholders matter.
    bool signOnly = false;
    // Signing mode's first jump goes to this placeholder's page.
    QString focusPlaceholderId{};
    // This user drives the page in a live meeting: each settled page is reported to the server.
    bool isController = false;
    // The presenter's page, which a reader that does not drive follows (host-owned; the host keeps it
    // longer than the reader).
    QPointer<IntNotifier> followPage{};
    // Pinged by the host to resume following.
    QPointer<IntNotifier> reFollowSignal{};
    // A page the host asks the reader to show.
    QPointer<IntNotifier> goToPageSignal{};
    // Pinged by the host to reload the annotations.
    QPointer<IntNotifier> reloadAnnotationsSignal{};
    // Pinged by the host to reload the whole pack (a fresh page view).
    QPointer<IntNotifier> reloadPackSignal{};
    // Agenda navigation the host already knows (live workspace).
    std::optional<QList<AgendaNavItem>> agenda{};
    // Paces the page report, page turns and the wheel (the system clock when null).
    Clock* clock = nullptr;
    // Review-room links ("quorvel") inside the PDF: true when the pack should be loaded again.
    std::function<QCoro::Task<bool>(QString url, QWidget* context)> onQuorvelLink{};
    // Resolution-vote links inside the PDF, with the resolution id.
    std::function<void(QString resolutionId)> onVoteLink{};
};

} // namespace quorvel
