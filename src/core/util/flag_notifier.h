#pragma once

#include <QObject>

namespace quorvel {

// A flag that tells its listeners each time it changes (setting the same value again tells nobody).
class FlagNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool value() const { return _value; }
    void setValue(bool value)
    {
        if (value == _value)
            return;
        _value = value;
        Q_EMIT changed(value);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool _value = false;
};

} // namespace quorvel
