#pragma once

#include "domain/organization.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class KitModalSheet;
class KitText;
class ProviderScope;

// The organisation chooser, the content of a modal sheet: every saved organisation (the current one
// ticked) with a Remove button, and "Add organization". It follows the list and the server address
// while open. Choosing a row or "Add organization" closes the sheet; Remove leaves it open.
class OrganizationChooser : public QWidget {
    Q_OBJECT
public:
    explicit OrganizationChooser(ProviderScope& scope, QWidget* parent = nullptr);

    // Opens the chooser in a sheet over the window of `context`.
    static OrganizationChooser* open(ProviderScope& scope, QWidget* context);

    // The rows in list order (for tests and the accessibility tree).
    QList<QWidget*> rows() const { return _rows; }
    QWidget* addRow() const { return _add; }
    bool isEmptyNoteShown() const;

Q_SIGNALS:
    void organizationChosen(const quorvel::Organization& organization);
    void addRequested();

private:
    void _rebuild();
    void _choose(const Organization& organization);
    void _remove(const Organization& organization);
    void _requestAdd();
    void _closeSheet();

    ProviderScope& _scope;
    QList<Organization> _saved;
    QString _apiBaseUrl;
    KitText* _emptyNote;
    QVBoxLayout* _list;
    QList<QWidget*> _rows;
    QWidget* _add;
};

} // namespace quorvel
