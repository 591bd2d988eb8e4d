#pragma once

#include "core/state/provider.h"
#include "core/widgets/image_picker.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

// The platform's picker for one file of any type to send in a conversation. Throws when it cannot be
// opened; gives none when the user cancels. The picked file stays on disk: it carries its path.
class ChatFilePicker {
public:
    virtual ~ChatFilePicker() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* context) = 0;
};

// The file dialog of the desktop; tests put their own picker in its place.
extern const Provider<std::shared_ptr<ChatFilePicker>> chatFilePickerProvider;

} // namespace quorvel
