#pragma once

#include <QApplication>

namespace quorvel {

// The host's application object: an exception that escapes an event handler is handed to the
// framework error hook instead of unwinding through the event loop.
class HostApplication : public QApplication {
    Q_OBJECT
public:
    HostApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quorvel
