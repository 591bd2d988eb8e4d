#pragma once

#include <QObject>
#include <memory>

namespace quorvel {

namespace detail {
class ElementBase;
struct Listener;
} // namespace detail

// A live listener on one provider. Destroying it ends the listening; an auto-dispose provider left
// without listeners is disposed after the current event-loop turn. As a QObject it can be given to a
// widget as a child, so it ends with the widget.
class ProviderSubscription : public QObject {
public:
    ProviderSubscription(std::weak_ptr<detail::ElementBase> element,
                         std::shared_ptr<detail::Listener> listener);
    ~ProviderSubscription() override;

    // Stops listening now; the object itself may live on (as a child of a widget being destroyed).
    void end();

private:
    std::weak_ptr<detail::ElementBase> _element;
    std::shared_ptr<detail::Listener> _listener;
};

} // namespace quorvel
