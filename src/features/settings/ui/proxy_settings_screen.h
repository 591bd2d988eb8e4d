#pragma once

#include "core/network/proxy_config.h"
#include "core/widgets/page_scaffold.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

class QAbstractButton;
class QAction;
class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class KitText;
class ProviderScope;
class ProxyConfigNotifier;

// The proxy settings page: the switch, the proxy's address and credentials, a connection test through
// the typed (not yet saved) settings, and Save. Opened from the sign-in screen's proxy entry.
class ProxySettingsScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit ProxySettingsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QAbstractButton* proxySwitch() const { return _switch; }
    // The host, port, user and password fields, greyed out while the switch is off.
    QWidget* fieldsBlock() const { return _fields; }
    QLineEdit* hostField() const { return _host; }
    QLineEdit* portField() const { return _port; }
    QLineEdit* userField() const { return _user; }
    QLineEdit* passwordField() const { return _password; }
    // The eye button in the password field.
    QAction* passwordToggle() const { return _eye; }
    // The buttons' labels are their accessible names.
    QPushButton* testButton() const { return _testButton; }
    QPushButton* saveButton() const { return _saveButton; }

    bool isTesting() const { return _testing; }
    bool isSaving() const { return _saving; }
    // The text of the last finished test, empty when none is shown.
    QString resultText() const;
    bool resultIsSuccess() const { return _resultSuccess; }

private:
    ProxyConfig _current() const;
    bool _refuseInvalid(const ProxyConfig& form);
    void _switchChanged(bool enabled);
    void _save();
    void _test();
    void _setTesting(bool testing);
    void _setSaving(bool saving);
    void _updateButtons();
    void _showResult(bool success, const QString& text);
    void _clearResult();

    static QCoro::Task<> _runTest(QPointer<ProxySettingsScreen> page, ProxyConfig form, QUrl server);
    static QCoro::Task<> _runSave(QPointer<ProxySettingsScreen> page, ProxyConfigNotifier* notifier,
                                  ProxyConfig form);

    ProviderScope& _scope;
    QAbstractButton* _switch;
    QWidget* _fields;
    QLineEdit* _host;
    QLineEdit* _port;
    QLineEdit* _user;
    QLineEdit* _password;
    QAction* _eye;
    QWidget* _resultSlot;
    QWidget* _result;
    KitText* _resultLabel;
    QPushButton* _testButton;
    QPushButton* _saveButton;
    BusyButtonFace* _testFace;
    BusyButtonFace* _saveFace;
    bool _testing = false;
    bool _saving = false;
    bool _resultSuccess = false;
};

} // namespace quorvel
