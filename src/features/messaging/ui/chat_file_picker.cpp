#include "features/messaging/ui/chat_file_picker.h"

#include "core/l10n/l10n.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Set up outside the coroutine that awaits it: g++ 12 mishandles braced lists inside coroutines.
QFileDialog* attachmentDialog(QWidget* context)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(L10n::t(u"Attach"_s));
    return dialog;
}

class FileDialogChatFilePicker : public ChatFilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget* context) override
    {
        // Left on disk: the upload reads the file while it sends it.
        co_return co_await pickOneFile(attachmentDialog(context), false);
    }
};

} // namespace

const Provider<std::shared_ptr<ChatFilePicker>> chatFilePickerProvider(
    [](Ref&) -> std::shared_ptr<ChatFilePicker> { return std::make_shared<FileDialogChatFilePicker>(); });

} // namespace quorvel
