#pragma once

#include "core/widgets/page_scaffold.h"

#include <QCoroTask>

class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class KitErrorPanel;
class KitText;
class ProviderScope;

// The page that changes the user's password: the current one, the new one and its confirmation,
// checked against the organisation's password rules before the server is asked.
class ChangePasswordScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QLineEdit* currentField() const { return _current; }
    QLineEdit* newField() const { return _new; }
    QLineEdit* confirmField() const { return _confirm; }
    QPushButton* submitButton() const { return _submit; }
    QPushButton* toggleButton() const { return _toggle; }
    QString errorText() const;
    QString ruleText() const;
    bool isBusy() const { return _busy; }

private:
    void _toggleHidden();
    void _setBusy(bool busy);
    // What keeps the fields from being sent, in the order the checks run; empty when nothing does.
    QString _problem() const;
    QCoro::Task<> _submitNow();

    ProviderScope& _scope;
    QLineEdit* _current;
    QLineEdit* _new;
    QLineEdit* _confirm;
    KitText* _rule;
    QPushButton* _toggle;
    KitErrorPanel* _error;
    QPushButton* _submit;
    BusyButtonFace* _submitFace;
    bool _hidden = true;
    bool _busy = false;
};

} // namespace quorvel
