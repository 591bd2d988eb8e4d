#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class KitText;
class ProviderScope;

// Turns this computer into a meeting room's display: the server's address and an administrator's
// pairing code give the room's session. On success the route rules move on to the room's lobby; the
// page never leaves by itself. Its texts are fixed English, as on every room screen.
class RoomPairingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;

    static constexpr const char* kNoServer = "Enter the server address.";
    static constexpr const char* kNoCode = "Enter the pairing code.";

    explicit RoomPairingScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QLineEdit* serverField() const { return _server; }
    QLineEdit* codeField() const { return _code; }
    QPushButton* pairButton() const { return _pairButton; }
    QPushButton* backButton() const { return _back; }
    bool isPairing() const { return _pairing; }
    // The error under the code field; empty while there is none.
    QString errorText() const;

Q_SIGNALS:
    // "Back to sign in": whoever opened the page closes it.
    void backRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _pair();
    static QCoro::Task<> _runPairing(QPointer<RoomPairingScreen> page, QString server, QString code);
    void _setPairing(bool pairing);
    void _setError(const QString& text);

    ProviderScope& _scope;
    QLineEdit* _server;
    QLineEdit* _code;
    KitText* _error;
    QPushButton* _pairButton;
    BusyButtonFace* _pairFace;
    QPushButton* _back;
    bool _pairing = false;
};

} // namespace quorvel
