#pragma once

#include "core/widgets/presence_dot.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorvel {

class PresenceController;
class ProviderScope;

// The presence dot of one user (13 pixels): asks the presence controller to watch the user when built
// and follows every change it hears of.
class UserPresenceDot : public PresenceDot {
    Q_OBJECT
public:
    static constexpr int kSize = 13;

    UserPresenceDot(ProviderScope& scope, const QString& userId, QWidget* parent = nullptr);

    QString userId() const { return _userId; }

private:
    void _follow();

    std::shared_ptr<PresenceController> _controller;
    QString _userId;
};

// The status picker: a sheet "Set your status" with "Available", "Away" and "Do Not Disturb"; the
// current manual status carries a check. A tap sets that status and closes the sheet. Completes when
// the sheet has closed.
QCoro::Task<> showPresencePicker(QWidget* context, ProviderScope& scope);

} // namespace quorvel
