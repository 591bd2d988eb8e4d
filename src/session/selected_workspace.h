#pragma once

#include "core/state/notifier_provider.h"

#include <QString>

namespace quorvel {

// The workspace the user looks at, by name; "" for all workspaces. Held in memory only.
class SelectedWorkspace : public Notifier<QString> {
public:
    QString build() override { return QString(); }
    void set(const QString& name) { setState(name); }
};

extern const NotifierProvider<SelectedWorkspace> selectedWorkspaceProvider;

} // namespace quorvel
