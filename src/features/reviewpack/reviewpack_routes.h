#pragma once

#include "domain/participant_min.h"
#include "features/reviewpack/review_pack_params.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

namespace quorvel {

// The pages of the pack reader others open by route (router/screen_registry.h); the reader itself opens
// with ReviewPackParams.

// A PDF shown on its own, from the bytes `loader` gives, at `initialPage` (from 1).
struct PdfViewerRoute {
    static constexpr const char* kRoute = "pdf-viewer";
    QString title;
    std::function<QCoro::Task<QByteArray>()> loader;
    int initialPage = 1;
};

// The versions of a meeting's documents, which the reader's menu opens; the meetings feature provides
// the page.
struct DocumentVersionsRoute {
    static constexpr const char* kRoute = "document-versions";
    QString meetingId;
};

// What the reader asks of the meeting its pack belongs to; the meetings feature answers both, and a
// failure to ask comes out of the answer as the request's error.

// The version of the meeting's pack on the server.
struct MeetingPackVersionRoute {
    static constexpr const char* kRoute = "meeting-pack-version";
    using Result = qint64;
    QString meetingId;
};

// The meeting's participants, as the signer picker lists them.
struct MeetingSignersRoute {
    static constexpr const char* kRoute = "meeting-signers";
    using Result = QList<ParticipantMin>;
    QString meetingId;
};

} // namespace quorvel
