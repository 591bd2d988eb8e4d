#pragma once

#include "features/guest/call_invite.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class ProviderScope;

// Which call an invitation sheet is for, and the invitation to show instead of creating one.
struct InviteSheetOptions {
    std::optional<CallInvite> existing{};
    QString targetKind = QStringLiteral("call");
    QString targetId{};
    std::optional<QString> sessionDayId{};
};

// Opens the invitation sheet for a call with outside guests over `context`; completes when it closes.
QCoro::Task<> showInviteSheet(ProviderScope& scope, QWidget* context, std::optional<QString> title,
                              InviteSheetOptions options = {});

} // namespace quorvel
