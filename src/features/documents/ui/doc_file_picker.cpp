#include "features/documents/ui/doc_file_picker.h"

#include "core/l10n/l10n.h"

#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Set up outside the coroutine that awaits it: g++ 12 mishandles braced lists inside coroutines.
QFileDialog* documentDialog(QWidget* context, const QStringList& extensions)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns.append(u"*."_s + ext);
    dialog->setNameFilter(L10n::t(u"Documents"_s) + u" ("_s + patterns.join(u' ') + u')');
    dialog->setWindowTitle(L10n::t(u"Upload files"_s));
    return dialog;
}

class FileDialogDocFilePicker : public DocFilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickDocument(QWidget* context, QStringList extensions) override
    {
        // Left on disk: an upload reads the file while it sends it.
        co_return co_await pickOneFile(documentDialog(context, extensions), false);
    }
};

} // namespace

const Provider<std::shared_ptr<DocFilePicker>> docFilePickerProvider(
    [](Ref&) -> std::shared_ptr<DocFilePicker> { return std::make_shared<FileDialogDocFilePicker>(); });

} // namespace quorvel
