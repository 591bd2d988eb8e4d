#pragma once

#include "core/state/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QFileDialog;
class QWidget;

namespace quorvel {

// One picked file: its name and its contents (none when they could not be read).
// A class rather than an aggregate: g++ 12 copies aggregates wrongly in and out of coroutines.
class PickedFile {
public:
    PickedFile() = default;
    PickedFile(QString name, std::optional<QByteArray> bytes) : name(std::move(name)), bytes(std::move(bytes))
    {
    }

    QString name;
    std::optional<QByteArray> bytes;
};

// The platform's picker for one image file. Throws ImagePickerUnavailable when it cannot be opened;
// gives none when the user cancels.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(QWidget* context) = 0;
};

class ImagePickerUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file dialog of the desktop; tests put their own picker in its place.
extern const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider;

// Opens `dialog` (set up for one existing file) and gives the file chosen, read whole, or none when the
// member cancels. The dialog is deleted afterwards.
QCoro::Task<std::optional<PickedFile>> pickOneFile(QFileDialog* dialog);

} // namespace quorvel
