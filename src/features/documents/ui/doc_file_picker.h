#pragma once

#include "core/state/provider.h"
#include "core/widgets/image_picker.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

// The platform's picker for one document, limited to the given extensions (lower case, no dots).
// Throws when it cannot be opened; gives none when the user cancels. The picked file is left on disk:
// it carries its path, not its bytes.
class DocFilePicker {
public:
    virtual ~DocFilePicker() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickDocument(QWidget* context, QStringList extensions) = 0;
};

// The file dialog of the desktop; tests put their own picker in its place.
extern const Provider<std::shared_ptr<DocFilePicker>> docFilePickerProvider;

} // namespace quorvel
