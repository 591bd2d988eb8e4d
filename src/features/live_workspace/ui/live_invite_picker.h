#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class ProviderScope;

// The person picked to join a running meeting: both trimmed, the e-mail never empty.
struct LiveInvitee {
    QString email;
    QString name;
};

// The live invite sheet: the organisation's active users to search and pick from, or any name and
// e-mail typed in. Answers nothing when the sheet is dismissed.
QCoro::Task<std::optional<LiveInvitee>> pickInvitee(ProviderScope& scope, QWidget* context);

} // namespace quorvel
