#pragma once

#include "core/guide/guide_key.h"
#include "core/state/async_value.h"
#include "domain/additional_access_grant.h"
#include "features/meetings/meeting_changes.h"
#include "features/meetings/meeting_seating.h"
#include "features/meetings/pack_variant.h"
#include "features/meetings/ui/meeting_detail_section.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorvel {

// The meeting page's pack: the package card with the reader and the exported copies, the offline copy,
// the view-only box that replaces the answer for additional access, the seat card and the pack-update
// banner with its sheet. It keeps the seating plan and the pack changes, and tells the page when its
// cards must be drawn again.
class MeetingPackSections : public MeetingDetailSection {
    Q_OBJECT
public:
    // `context` is the page, over which sheets open and from which the reader is opened; the guide's
    // keys name the reader button and the offline card.
    MeetingPackSections(ProviderScope& scope, MeetingDetailHost& host, QString meetingId,
                        std::optional<AdditionalAccessGrant> accessGrant, GuideKey reviewKey,
                        GuideKey offlineKey, QWidget* context);

    const std::optional<MeetingSeating>& seating() const { return _seating; }
    const MeetingChanges& changes() const { return _changes; }

    QWidget* packCard(QWidget* parent);
    QWidget* offlineCard(QWidget* parent);
    QWidget* accessOnlyBox(QWidget* parent);
    // Null until a seating plan is loaded.
    QWidget* seatingCard(QWidget* parent);
    // Null while the pack has no changes.
    QWidget* updateBanner(QWidget* parent);

    QCoro::Task<> loadSeating();
    // Compares the pack with the versions last seen; the first time it finds changes it opens their sheet.
    QCoro::Task<> checkForUpdate();

private:
    QWidget* _packRow(PackVariant variant, QWidget* parent);
    void _openReview();
    void _showOffline(QWidget* card, const AsyncValue<int>& downloaded);
    QCoro::Task<> _downloadOffline();
    QCoro::Task<> _removeOffline();
    QCoro::Task<> _openChangesDialog();
    QCoro::Task<> _applyUpdate();

    const std::optional<AdditionalAccessGrant> _accessGrant;
    GuideKey _reviewKey;
    GuideKey _offlineKey;
    std::optional<MeetingSeating> _seating;
    MeetingChanges _changes;
    bool _changesSheetShown = false;
};

} // namespace quorvel
