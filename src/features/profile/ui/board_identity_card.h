#pragma once

#include <QWidget>

namespace quorvel {

class ProviderScope;
struct UserBoardIdentity;

// The signed-in user's board and governance identity on the profile page. It shows nothing while the
// identity loads, when loading failed and when the user holds no board role.
class BoardIdentityCard : public QWidget {
    Q_OBJECT
public:
    explicit BoardIdentityCard(ProviderScope& scope, QWidget* parent = nullptr);

    // The pill colour of a classification code (exact comparison); the muted text colour for others.
    static QColor classificationColor(const QString& code);

private:
    void _show(const UserBoardIdentity* identity);

    QWidget* _content = nullptr;
};

} // namespace quorvel
