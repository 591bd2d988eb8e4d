#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <functional>

class QString;
class QWidget;

namespace quorvel {

// What assistive tools (screen readers, switch access) learn about the kit's widgets: the kit's
// accessible interfaces, the keyboard focus ring, decorative widgets left out of the tree and spoken
// announcements.
class KitAccessibility {
public:
    // Makes the accessible interface of one widget.
    using Maker = QAccessibleInterface* (*)(QWidget* widget);

    // Puts the kit's accessible interfaces ahead of the toolkit's and starts the keyboard focus ring.
    // Every kit widget calls it when it is made; later calls do nothing.
    static void install();
    // As install(); from then on the widgets whose class is named `className` (as its meta-object
    // names it) get the interface `make` makes. For a kit widget whose interface asks the widget
    // itself what to tell.
    static void install(const char* className, Maker make);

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

// The interface of any widget of the kit, and of every plain container: the toolkit's widget interface
// whose children leave out windows, menus, the focus ring and decorative widgets. Its role is the one
// given with KitAccessibility::setRole, else `role`.
class KitContainerAccessible : public QAccessibleWidget {
public:
    explicit KitContainerAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
};

// A text the kit paints itself: its whole text (never the elided one) is the name.
class KitTextAccessible : public KitContainerAccessible {
public:
    KitTextAccessible(QWidget* widget, QAccessible::Role role) : KitContainerAccessible(widget, role) {}

    QString text(QAccessible::Text t) const override;
};

// A picture: named by its accessible name, or by what `label` gives.
class KitGraphicAccessible : public KitContainerAccessible {
public:
    explicit KitGraphicAccessible(QWidget* widget, std::function<QString()> label = {});

    QString text(QAccessible::Text t) const override;

private:
    std::function<QString()> _label;
};

} // namespace quorvel
