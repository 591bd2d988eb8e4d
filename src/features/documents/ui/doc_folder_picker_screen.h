#pragma once

#include "features/documents/ui/doc_picker_base.h"

#include <QCoroTask>

#include <optional>

class QPushButton;

namespace quorvel {

class KitText;

// Chooses a destination folder of the library: the id of the folder at the end of the path when the
// user confirms (empty for the root), nothing when the user goes back.
class DocFolderPickerScreen : public DocPickerBase {
    Q_OBJECT
public:
    // excludeFolderId: a folder never offered (the folder being moved); empty for none.
    DocFolderPickerScreen(ProviderScope& scope, QString title, QString confirmLabel, bool allowRoot,
                          QString excludeFolderId, QWidget* parent = nullptr);

    // Pushes the picker over the page of `context` and gives the user's choice once it closes.
    static QCoro::Task<std::optional<QString>> choose(ProviderScope& scope, QWidget* context, QString title,
                                                      QString confirmLabel, bool allowRoot = true,
                                                      QString excludeFolderId = {});

    bool _canSelect() const;
    QPushButton* confirmButton() const { return _confirm; }
    QString destinationText() const;

Q_SIGNALS:
    void picked(const QString& folderId);

protected:
    QWidget* _buildListing(const DocContents& contents) override;
    void _moved() override;

private:
    void _confirmChoice();

    bool _allowRoot;
    QString _excludeFolderId;
    KitText* _destination;
    QPushButton* _confirm;
};

} // namespace quorvel
