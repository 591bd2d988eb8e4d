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

// One picked file: its name, and its contents (none when they could not be read, or when the picker
// leaves them on disk) or where it is on disk.
// A class rather than an aggregate: g++ 12 copies aggregates wrongly in and out of coroutines.
class PickedFile {
public:
    PickedFile() = default;
    PickedFile(QString name, std::optional<QByteArray> bytes, QString path = {})
        : name(std::move(name))
        , bytes(std::move(bytes))
        , path(std::move(path))
    {
    }

    QString name;
    std::optional<QByteArray> bytes;
    QString path;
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

// Opens `dialog` (set up for one existing file) and gives the file chosen with its path, read whole
// when `readBytes`, or none when the member cancels. The dialog is deleted afterwards.
QCoro::Task<std::optional<PickedFile>> pickOneFile(QFileDialog* dialog, bool readBytes = true);

} // namespace quorvel
