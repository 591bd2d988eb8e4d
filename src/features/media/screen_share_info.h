#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quorvel {

// The server's answer to a screen-share start: where the screen participant joins, with which token,
// and who may watch.
struct ScreenShareStartInfo {
    QString url;
    QString screenToken;
    QString roomName;
    // "everyone" or "selected".
    QString scope;
    QStringList recipientIdentities;

    // Throws std::runtime_error when "recipientIdentities" is present but not a list.
    static ScreenShareStartInfo fromJson(const QJsonObject& j);
    // Only an answer with an address and a token can be joined.
    bool usable() const { return !url.isEmpty() && !screenToken.isEmpty(); }
};

// Who presents in a meeting now, as the server answers it.
struct ScreenShareStatus {
    bool active = false;
    QString presenterIdentity;
    QString presenterName;
    QString scope = QStringLiteral("everyone");
    bool amPresenter = false;
    bool amRecipient = false;

    static ScreenShareStatus fromJson(const QJsonObject& j);
    // Nobody presents: used wherever no status could be read.
    static const ScreenShareStatus& inactive();

    bool operator==(const ScreenShareStatus&) const = default;
};

// One person offered in the audience sheet: the e-mail is the key of the choice.
struct ScreenShareCandidate {
    QString email;
    QString name;
};

// The audience sheet's answer: "everyone" or "selected", and the ticked e-mails in tick order (sent
// whatever the scope).
struct ScreenShareChoice {
    QString scope;
    QStringList emails;

    bool operator==(const ScreenShareChoice&) const = default;
};

enum class ScreenShareState { idle, starting, sharing, failed };

// The state's name in log lines and tests ("idle", "starting", ...).
QString screenShareStateName(ScreenShareState state);

inline constexpr const char* kScreenShareEveryone = "everyone";
inline constexpr const char* kScreenShareSelected = "selected";

} // namespace quorvel
