#pragma once

#include "core/widgets/app_glyph.h"
#include "features/auth/app_lock_status.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QCheckBox;

namespace quorvel {

class KitText;
class ProgressSpinner;
class ProviderScope;

// The profile's card for the three biometric switches: app lock, biometric sign-in and the biometric
// step before signing. It asks the device once whether the prompt is possible; every switch stays
// disabled (showing its stored position) where it is not. App lock and the signing step change only
// after the prompt confirms; biometric sign-in keeps the password the member confirms here.
class AppLockCard : public QWidget {
    Q_OBJECT
public:
    explicit AppLockCard(ProviderScope& scope, QWidget* parent = nullptr);

    bool probing() const { return _facts.probing; }
    AppLockStatusLines statusLines() const { return appLockStatusLines(_facts); }

private:
    struct Row {
        QCheckBox* toggle = nullptr;
        KitText* status = nullptr;
        ProgressSpinner* spinner = nullptr;
        bool busy = false;
    };

    Row _row(const QString& name, AppGlyph glyph, const QString& title, void (AppLockCard::*flip)(bool));
    void _show();
    void _setBusy(Row& row, bool busy);
    QCoro::Task<> _probe();
    void _flipLock(bool on);
    void _flipLogin(bool on);
    void _flipSign(bool on);
    QCoro::Task<> _toggleConfirmed(Row* row, QString reason, bool on, bool lockSwitch);
    QCoro::Task<> _toggleLogin(bool on);
    void _toast(const QString& text);

    ProviderScope& _scope;
    AppLockFacts _facts;
    Row _lock;
    Row _login;
    Row _sign;
};

} // namespace quorvel
