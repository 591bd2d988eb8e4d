#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

// What the pack reader opens: which meeting's pack and how it may be used.
struct ReviewPackParams {
    QString meetingId;
    QString title;
    QString sessionDayId; // empty: the whole meeting
    bool canAnnotate = false;
    bool linksEnabled = false;
    bool preferFinal = false;
};

// The pack reader and annotator of a meeting.
//
// Until the reader is built: a page titled with the meeting that says so.
class ReviewPackScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit ReviewPackScreen(ReviewPackParams params, QWidget* parent = nullptr);

    const ReviewPackParams& params() const { return _params; }

private:
    ReviewPackParams _params;
};

} // namespace quorvel
