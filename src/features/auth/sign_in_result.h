#pragma once

#include <QString>
#include <optional>

namespace quorvel {

// The outcome of one sign-in attempt, for the screen that started it. It succeeded exactly when it
// carries neither a message nor a pending approval id; the session has then already changed.
struct SignInResult {
    std::optional<QString> message;
    std::optional<QString> pendingApprovalId;
    std::optional<QString> registrationRefNo;
    bool deviceBlocked = false;
    // The server gave no answer (it could not be reached): the message says so, and nothing was
    // decided about the credentials.
    bool serverUnreachable = false;

    static SignInResult success() { return {}; }
    static SignInResult failure(const QString& text, bool blocked = false, bool unreachable = false)
    {
        return {.message = text,
                .pendingApprovalId = {},
                .registrationRefNo = {},
                .deviceBlocked = blocked,
                .serverUnreachable = unreachable};
    }
    bool isSuccess() const { return !message && !pendingApprovalId; }

    bool operator==(const SignInResult&) const = default;
};

} // namespace quorvel
