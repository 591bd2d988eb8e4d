#pragma once

#include "features/documents/ui/doc_picker_base.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

class AppSearchField;

// Chooses one file of the library, browsing folder by folder with a name filter: the file tapped, or
// nothing when the user goes back.
class LibraryFilePickerScreen : public DocPickerBase {
    Q_OBJECT
public:
    explicit LibraryFilePickerScreen(ProviderScope& scope, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<DocFile>> choose(ProviderScope& scope, QWidget* context);

    const QString& filter() const { return _filter; }
    void setFilter(const QString& typed);
    AppSearchField* filterField() const { return _field; }

Q_SIGNALS:
    void picked(const DocFile& file);

protected:
    QWidget* _buildListing(const DocContents& contents) override;
    void _moved() override;

private:
    AppSearchField* _field;
    QString _filter;
};

} // namespace quorvel
