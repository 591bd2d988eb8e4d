#pragma once

#include "domain/signature_placeholder.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvel {

// One meeting document that can be sent for qualified signing.
struct QsignSendDoc {
    QString mediaId;
    // Its pending signing places; at least 1.
    int count = 0;
    // The distinct people assigned to them, joined with ", "; empty when none is named.
    QString signers;
};

namespace qsign {

// The documents whose placeholders are still pending (any letter case) and carry a media id, in the
// order each document first appears; each names its signers (name, else e-mail) once, in order.
QList<QsignSendDoc> sendableDocs(const QList<SignaturePlaceholder>& placeholders);

// The signing page to hand to the browser, or none when it must not be opened. The address comes from
// the server, so only a web page is opened: an https address, or one on the organisation's own scheme
// and host (`apiBase`, which may be plain http on a local server). Scripts, local files, other schemes
// and plain http elsewhere are refused.
std::optional<QUrl> signingPageAddress(const QString& signingUrl, const QUrl& apiBase);

} // namespace qsign

} // namespace quorvel
