#pragma once

#include "core/pack/agenda_nav_item.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// The pack the reader has opened.
struct ReviewPackBundle {
    // Empty when there is none: a final pack, a loader without a document id, or a pack whose document id
    // could not be found.
    QString documentId;
    // The agenda navigation items; empty while not (yet) known.
    QList<AgendaNavItem> agenda;
};

// Where an agenda item's cover page (`file` false) or an attached file (`file` true) begins.
struct PackPageMarker {
    bool file = false;
    int start = 0;

    bool operator==(const PackPageMarker&) const = default;
};

// The agenda's page markers in page order (at one start page the item before its file), or none when the
// agenda gives no marker at all. A vote entry among the attachments locks its pages like a cover page.
std::optional<QList<PackPageMarker>> buildPackMarkers(const QList<AgendaNavItem>& agenda);

// Whether annotations may be made on `page` (from 1): every page in signing mode or without markers;
// otherwise the `file` flag of the last marker starting at or before the page, and no page before the
// first marker.
bool packPageAnnotatable(const std::optional<QList<PackPageMarker>>& markers, int page,
                         bool signOnly = false);

struct ReviewPackParams;

// The callbacks a host reaches the reader through. The host creates it empty and keeps it; the reader
// fills what it offers.
struct ReviewPackController {
    // The host's new parameters for the embedded reader it keeps showing.
    std::function<void(const ReviewPackParams&)> setParams;
    std::function<void()> openAnnotationsList;
    std::function<void()> deleteMyPrivateAnnotations;
    std::function<void()> markAsRead;
    // Whether any loaded annotation has visibility "private".
    std::function<bool()> hasPrivate;
};

} // namespace quorvel
