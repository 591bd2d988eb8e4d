#pragma once

#include "features/qsign/qsign_records.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

class ProviderScope;
class ProviderSubscription;

// The profile page's card of qualified electronic signing: whether the organisation offers it and, when
// it does, which signing services are connected and whether the user's identity has been verified. It
// only displays; it takes no space while the answers load or when there is nothing to show.
class SigningIdentityCard : public QWidget {
    Q_OBJECT
public:
    explicit SigningIdentityCard(ProviderScope& scope, QWidget* parent = nullptr);

    // "Mar 5, 2025": the local date with English month abbreviations, whatever the language.
    static QString formatDate(const QDateTime& time);

private:
    void _showEnabled(bool known, bool on);
    void _showIdentity(const std::optional<QsignIdentity>* identity);
    void _replace(QWidget* content);
    QWidget* _disabledCard();
    QWidget* _identityCard(const QsignIdentity& identity);

    ProviderScope& _scope;
    // The identity is followed only while the feature is known to be on.
    QPointer<ProviderSubscription> _identityWatch;
    QWidget* _content = nullptr;
};

} // namespace quorvel
