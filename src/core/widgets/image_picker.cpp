/*
 * Lets the user choose one file in a desktop dialog and hands back its name, path and, on request,
 * its contents. The image picker only builds a filtered dialog; `pickOneFile` opens it, suspends
 * until it is answered and disposes of it, so a caller gives the dialog up by passing it in.
 * Cancelling, an empty selection and a dialog destroyed while open all give none.
 */
#include "core/widgets/image_picker.h"

#include "core/l10n/l10n.h"
#include "core/widgets/dialog_wait.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The desktop's open-file dialog for one image. Set up outside the coroutine that awaits it: g++ 12
// mishandles braced lists inside coroutines.
QFileDialog* imageDialog(QWidget* context)
{
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setMimeTypeFilters({u"image/png"_s, u"image/jpeg"_s, u"image/gif"_s, u"image/webp"_s,
                                u"image/bmp"_s, u"application/octet-stream"_s});
    dialog->setWindowTitle(L10n::t(u"Choose a photo"_s));
    return dialog;
}

class FileDialogImagePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(QWidget* context) override
    {
        co_return co_await pickOneFile(imageDialog(context));
    }
};

} // namespace

QCoro::Task<std::optional<PickedFile>> pickOneFile(QFileDialog* opened, bool readBytes)
{
    // The dialog may be destroyed with its parent window while the coroutine is suspended; the
    // guarded pointer is then null and nothing more is read from it.
    QPointer<QFileDialog> dialog = opened;
    dialog->open();
    const int result = co_await dialogAnswer(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    PickedFile picked;
    picked.name = QFileInfo(files.first()).fileName();
    picked.path = files.first();
    if (!readBytes)
        co_return picked;
    QFile file(files.first());
    // A file that cannot be opened still counts as picked: `bytes` stays none beside a valid name
    // and path, while an empty file gives an empty array.
    if (file.open(QIODevice::ReadOnly))
        picked.bytes = file.readAll();
    co_return picked;
}

const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider([](Ref&) -> std::shared_ptr<ImagePicker> {
    return std::make_shared<FileDialogImagePicker>();
});

} // namespace quorvel
