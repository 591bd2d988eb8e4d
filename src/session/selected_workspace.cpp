/*
 * Defines the provider through which readers share the selected workspace.
 */
#include "session/selected_workspace.h"

namespace quorvel {

const NotifierProvider<SelectedWorkspace> selectedWorkspaceProvider;

} // namespace quorvel
