#pragma once

#include "core/guide/guide_step.h"

#include <QList>

namespace quorvel {

// The guides of the application's pages, built when their help action is pressed. Keys name the
// controls that steps spotlight; the page attaches its controls to them.
class AppGuides {
public:
    struct SignInTargets {
        GuideKey organisationSelector, signInButton, guestButton;
    };
    static QList<GuideStep> signIn(const SignInTargets& targets);

    struct MeetingDetailTargets {
        GuideKey statusBadge, startOrJoin, pack, publish, offlineDownload;
    };
    // The publish step shows only to an organiser ("organizer" in any case) of a meeting that is
    // still a draft or in review.
    static QList<GuideStep> meetingDetail(const QString& role, bool draftOrInReview,
                                          const MeetingDetailTargets& targets);

    struct PackReaderTargets {
        GuideKey toolbar, highlight, draw, stickyNote, actionItem, signature;
    };
    static QList<GuideStep> packReader(const PackReaderTargets& targets);

    static QList<GuideStep> actionItems();
    static QList<GuideStep> documentLibrary();
    static QList<GuideStep> notifications();
    static QList<GuideStep> reviewRooms();
    static QList<GuideStep> documentSearch();
    static QList<GuideStep> offlineMeetings();
};

} // namespace quorvel
