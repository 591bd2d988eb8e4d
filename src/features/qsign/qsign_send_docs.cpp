/*
 * Prepares a signing request and checks the page it leads to: one function groups pending
 * signature placeholders by document, the other decides whether a signing link may be opened.
 */
#include "features/qsign/qsign_send_docs.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel::qsign {

// Documents keep the order of their first pending placeholder. Three placeholders on one document,
// two for A and one for nobody, give a count of 3 and signers "A".
QList<QsignSendDoc> sendableDocs(const QList<SignaturePlaceholder>& placeholders)
{
    QList<QsignSendDoc> docs;
    // Runs parallel to docs: names[i] belongs to docs[i], so both must grow together.
    QList<QStringList> names;
    for (const SignaturePlaceholder& p : placeholders) {
        if (p.status.compare("pending"_L1, Qt::CaseInsensitive) != 0 || p.mediaId.isEmpty())
            continue;
        qsizetype at = 0;
        while (at < docs.size() && docs[at].mediaId != p.mediaId)
            ++at;
        if (at == docs.size()) {
            docs.append({.mediaId = p.mediaId, .count = 0, .signers = {}});
            names.append(QStringList());
        }
        ++docs[at].count;
        const QString who = p.assignedUserName.isEmpty() ? p.assignedUserEmail : p.assignedUserName;
        if (!who.isEmpty() && !names[at].contains(who))
            names[at].append(who);
    }
    for (qsizetype i = 0; i < docs.size(); ++i)
        docs[i].signers = names[i].join(u", "_s);
    return docs;
}

// An https link is accepted for any host. Another scheme must match apiBase in scheme, host and
// port; for http a missing port equals 80.
std::optional<QUrl> signingPageAddress(const QString& signingUrl, const QUrl& apiBase)
{
    const QUrl url(signingUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https"_L1)
        return url;
    const bool ownServer =
        apiBase.isValid() && !apiBase.host().isEmpty() && scheme == apiBase.scheme().toLower() &&
        url.host().compare(apiBase.host(), Qt::CaseInsensitive) == 0 &&
        url.port(scheme == "http"_L1 ? 80 : -1) == apiBase.port(scheme == "http"_L1 ? 80 : -1);
    if (ownServer)
        return url;
    return std::nullopt;
}

} // namespace quorvel::qsign
