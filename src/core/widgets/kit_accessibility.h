#pragma once

#include <QAccessible>

class QString;
class QWidget;

namespace quorvel {

// What assistive tools (screen readers, switch access) learn about the kit's widgets: the kit's
// accessible interfaces, the keyboard focus ring, decorative widgets left out of the tree and spoken
// announcements.
class KitAccessibility {
public:
    // Puts the kit's accessible interfaces ahead of the toolkit's and starts the keyboard focus ring.
    // Every kit widget calls it when it is made; later calls do nothing.
    static void install();

    // Leaves a purely decorative widget (an icon beside a text that says the same) out of the
    // accessible tree of the container it sits in. A decorative widget given an accessible name
    // shows again.
    static void setDecorative(QWidget* widget, bool decorative = true);
    static bool isDecorative(const QWidget* widget);

    // Gives a widget the role it plays for assistive tools (a document of pages, a count that is only
    // read), which its class alone does not tell.
    static void setRole(QWidget* widget, QAccessible::Role role);

    // Tells assistive tools that `source` has new content to read out now, as a live region does.
    static void announce(QWidget* source);
};

} // namespace quorvel
