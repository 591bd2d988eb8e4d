#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <stdexcept>

// What the organisation server says about qualified electronic signing. The server runs the envelopes
// with the outside identity and signing services; the client only reads these and opens each signer's
// signing page in the browser. Every key is tried in camelCase first, then in PascalCase.
namespace quorvel {

// An answer whose recipients list holds something that is not an object: the whole read fails. Not an
// UnreadableAnswer: a failing read is an error of its own (reported, or passed on to the caller), not a
// refused answer.
class QsignReadError : public std::runtime_error {
public:
    explicit QsignReadError(const std::string& what) : std::runtime_error(what) {}
};

// One signer of an envelope.
struct QsignRecipient {
    QString name;
    QString email;
    // As the server words it.
    QString status;
    // The signer's signing page, issued by the server.
    QString signingUrl;
    QString nafathAssuranceLevel;

    static QsignRecipient fromJson(const QJsonObject& j);

    // The status compared without regard to case.
    bool isSigned() const;
    bool isDeclined() const;
};

// A signing envelope.
struct QsignStatus {
    bool exists = false;
    QString status;
    QString documentName;
    QList<QsignRecipient> recipients;

    // Throws QsignReadError for a recipient that is not an object.
    static QsignStatus fromJson(const QJsonObject& j);
};

// The answer to starting a signing; nothing of it is kept, but it is read all the same, so a recipient
// that is not an object still fails.
struct QsignStartResult {
    static QsignStartResult fromJson(const QJsonObject& j);
};

// The signed-in user's signing identity.
struct QsignIdentity {
    QString provider;
    bool simulated = false;
    bool nafathVerified = false;
    QString lastVerifiedOn;
    QString assurance;
    qint64 signedCount = 0;

    static QsignIdentity fromJson(const QJsonObject& j);

    // `lastVerifiedOn` as a time; null when it is empty or does not parse.
    QDateTime lastVerified() const;
    // The signing provider is Sadq (any letter case).
    bool isSadq() const;
};

namespace qsign_read {
// Text of the first key present and not null; empty when none.
QString s(const QJsonObject& j, const char* camel, const char* pascal);
// The first key holding a JSON flag decides; text decides too (true when it reads "true" in any case);
// anything else moves on to the next key; false when no key decides.
bool b(const QJsonObject& j, const char* camel, const char* pascal);
// A JSON number (truncated); text ends the search (parsed as a whole number, else 0); anything else
// moves on; 0 when no key gives a value.
qint64 i(const QJsonObject& j, const char* camel, const char* pascal);
// The recipients under the first key that holds an array; throws QsignReadError for an element that is
// not an object.
QList<QsignRecipient> recipientList(const QJsonObject& j);
} // namespace qsign_read

} // namespace quorvel
