#pragma once

#include <QObject>

#include <optional>

namespace quorvel {

// A whole number a host shares with a screen it shows, with a signal each time the host sets it (also
// to the same number) or pings it. A host keeps one per thing it tells the screen: a page to follow, a
// page to show, or a bare "do it again" counter.
class IntNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<int> value() const { return _value; }
    void setValue(std::optional<int> value)
    {
        _value = value;
        Q_EMIT changed();
    }
    // Signals without changing the value.
    void ping() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    std::optional<int> _value;
};

} // namespace quorvel
