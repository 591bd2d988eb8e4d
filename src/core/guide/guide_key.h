#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace quorvel {

// Names the control a guide step spotlights. A screen keeps the key, attaches its control to it, and
// hands copies of the key to the guide's steps; every copy refers to the same control.
class GuideKey {
public:
    GuideKey();

    // Makes `control` the one this key names (replacing any earlier one).
    void attach(QWidget* control) const;
    // The control, or null when none is attached or it is gone.
    QWidget* widget() const;

    bool operator==(const GuideKey& other) const { return _slot == other._slot; }

private:
    std::shared_ptr<QPointer<QWidget>> _slot;
};

} // namespace quorvel
