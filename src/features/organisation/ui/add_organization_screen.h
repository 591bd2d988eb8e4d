#pragma once

#include "core/widgets/page_scaffold.h"
#include "domain/organization.h"

#include <QCoroTask>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class KitErrorPanel;
class KitText;
class ProviderScope;

// The page on which the user adds an organisation: by its organisation address, which is asked for
// its details, or (advanced) by an API server address, saved without asking the server. It closes
// itself with `organizationConfirmed`; leaving it with the back control confirms nothing.
class AddOrganizationScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit AddOrganizationScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return _field; }
    QPushButton* continueButton() const { return _continueButton; }
    QPushButton* modeSwitch() const { return _modeSwitch; }
    bool isDirectMode() const { return _directMode; }
    bool isBusy() const { return _busy; }
    // The error shown, empty when none.
    QString errorText() const;

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // The organisation the user confirmed, just before the page closes.
    void organizationConfirmed(const quorvel::Organization& organization);

private:
    void _continue();
    void _flipMode();
    void _setBusy(bool busy);
    void _showMode();
    static QCoro::Task<> _confirm(QPointer<AddOrganizationScreen> page, QString text, bool directMode);
    static Organization _direct(const QString& text);

    ProviderScope& _scope;
    KitText* _heading;
    KitText* _help;
    QLineEdit* _field;
    KitErrorPanel* _error;
    QPushButton* _continueButton;
    BusyButtonFace* _continueFace;
    QPushButton* _modeSwitch;
    bool _directMode = false;
    bool _busy = false;
};

} // namespace quorvel
