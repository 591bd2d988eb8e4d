#pragma once

#include <QWidget>

namespace quorvel {

class KitText;
class ProviderScope;

// The top of the side navigation and of the drawer: the brand company's logo and name (else the
// application's), then the member's initial, name and e-mail.
class BrandUserHeader : public QWidget {
    Q_OBJECT
public:
    explicit BrandUserHeader(ProviderScope& scope, QWidget* parent = nullptr);

    QString brandTitle() const;
    QString displayName() const;
    QString initial() const { return _initial; }

private:
    void _render();

    ProviderScope& _scope;
    QWidget* _logoHost;
    KitText* _brand;
    KitText* _name;
    KitText* _email;
    QWidget* _avatar;
    QString _initial;
    QString _logoAddress;
};

// "Powered by", the application icon and "Quorvel", centred.
class PoweredByFooter : public QWidget {
    Q_OBJECT
public:
    explicit PoweredByFooter(QWidget* parent = nullptr);
};

} // namespace quorvel
