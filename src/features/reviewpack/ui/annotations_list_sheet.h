#pragma once

#include "core/pack/pack_annotation.h"
#include "domain/meeting_action_item.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class AppSegmentedTabs;

struct AnnotationsListParams {
    QList<PackAnnotation> annotations;
    QString myName;
    // The user's e-mail address in lower case, empty when none.
    QString myEmail;
    // Reads the meeting's action items; run at most once per sheet.
    std::function<QCoro::Task<QList<MeetingActionItem>>()> loadActions;
    std::function<void(int page)> onGoToPage;
    std::function<void(PackAnnotation)> onDelete;
    std::function<void(MeetingActionItem)> onOpenAction;
};

// The annotations list: "All", "My annotations" and "Actions". Every row closes the sheet before it acts.
class AnnotationsListSheet : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationsListSheet(AnnotationsListParams params, QWidget* parent = nullptr);
    ~AnnotationsListSheet() override;

    AppSegmentedTabs* tabs() const { return _tabs; }
    void selectTab(const QString& tab);
    // How many times the action items were asked for.
    int actionLoads() const { return _actionLoads; }
    bool actionsLoaded() const { return _actionsState != ActionsState::loading; }

    // "Me" for the user's own e-mail, else the assignee's name, else the e-mail, else "Unassigned".
    static QString assigneeLabel(const MeetingActionItem& item, const QString& myEmail);

private:
    enum class ActionsState { idle, loading, failed, loaded };
    void _show();
    QWidget* _annotationsBody(bool mineOnly);
    QWidget* _actionsBody();
    QCoro::Task<> _loadActions();
    void _close();

    AnnotationsListParams _params;
    AppSegmentedTabs* _tabs;
    QVBoxLayout* _column;
    QWidget* _body = nullptr;
    QString _tab = QStringLiteral("all");
    ActionsState _actionsState = ActionsState::idle;
    QList<MeetingActionItem> _actions;
    QString _actionsError;
    int _actionLoads = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
