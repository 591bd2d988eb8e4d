/*
 * Tells assistive tools what the kit's widgets are, by supplying Qt with an accessible interface
 * chosen from the widget's class name. `install` registers one factory with Qt; the factory asks
 * the registered makers first, then its built-in list of names. Two dynamic properties on the
 * widgets carry the decorative mark and an overriding role, and the interfaces read them at query
 * time. The container interface filters children and resolves roles, and the button, spinner, text
 * and graphic interfaces build on it, changing mainly names and states.
 */
#include "core/widgets/kit_accessibility.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_focus_ring.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QHash>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr const char* kDecorativeProperty = "kitDecorative";
constexpr const char* kRoleProperty = "kitAccessibleRole";

// The child widgets assistive tools see: not windows, menus or the focus ring, not decorative ones.
QList<QWidget*> shownChildren(const QWidget* widget)
{
    // Collected afresh on every call. `childCount()`, `child()` and `indexOfChild()` all go
    // through this list, so their indexes agree as long as the children do not change. Widgets
    // that are merely invisible stay in it.
    QList<QWidget*> shown;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) || qobject_cast<QMenu*>(child) ||
            KitAccessibility::isDecorative(child) || child->objectName() == "qt_rubberband"_L1)
            continue;
        shown.append(child);
    }
    return shown;
}

// The kit's buttons: named by their text, else by their tooltip (icon-only buttons), pressed by the
// toolkit's click; checkable ones report whether they are checked, tabs also as selected.
class ButtonAccessible : public KitContainerAccessible {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role) : KitContainerAccessible(button, role)
    {
    }

    // The cast is unchecked: the factory must create this interface only for class names that
    // derive from QAbstractButton.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins over both sources. In the shown text the
        // escaped ampersand is undone, so "Save && close" is read as "Save & close", while a
        // single "&" is left as it is.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            const QString shown = button()->text();
            return shown.isEmpty() ? button()->toolTip() : QString(shown).replace(u"&&"_s, u"&"_s);
        }
        if (t == QAccessible::Description && button()->accessibleDescription().isEmpty()) {
            // The tooltip already serves as the name of an icon-only button.
            return button()->text().isEmpty() ? QString() : button()->toolTip();
        }
        return KitContainerAccessible::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = KitContainerAccessible::state();
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        // Asks `role()` rather than the constructor's argument, so a button turned into a tab
        // through `setRole()` reports its selection too.
        if (role() == QAccessible::PageTab) {
            s.selectable = true;
            s.selected = button()->isChecked();
        }
        if (role() == QAccessible::ButtonMenu)
            s.hasPopup = true;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (role() == QAccessible::ButtonMenu)
            names << showMenuAction();
        return names + KitContainerAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (!button()->isEnabled())
            return;
        // Opening the menu is the same click as pressing, so both run whatever is connected to the
        // button's click.
        if (name == pressAction() || name == showMenuAction())
            button()->click();
        else
            KitContainerAccessible::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {u"Space"_s};
        return KitContainerAccessible::keyBindingsForAction(name);
    }
};

// The indeterminate spinner: a busy progress indicator named "Loading…".
class SpinnerAccessible : public KitContainerAccessible {
public:
    explicit SpinnerAccessible(QWidget* spinner) : KitContainerAccessible(spinner, QAccessible::ProgressBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return L10n::t(u"Loading…"_s);
        return KitContainerAccessible::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = KitContainerAccessible::state();
        s.busy = true;
        return s;
    }
};

// The interfaces of the kit's classes that ask their widget what to tell, by class name.
QHash<QString, KitAccessibility::Maker>& makers()
{
    // Created on first use, so makers can be registered during static initialisation, whatever
    // order the source files are initialised in.
    static QHash<QString, KitAccessibility::Maker> byClass;
    return byClass;
}

// Qt calls this with the object's own class name and, as long as no factory answers, with each
// base class name in turn. Null therefore means "not here": a QPushButton falls through to the
// toolkit's own interface. The names include the namespace, so renaming or moving a kit class
// means changing its entry here.
QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // An unknown name yields an empty maker, which tests false. A registered maker takes
    // precedence over the built-in names below.
    if (const KitAccessibility::Maker make = makers().value(className))
        return make(widget);
    if (className == "quorvel::AppPill"_L1)
        return new KitTextAccessible(widget, QAccessible::StaticText);
    if (className == "quorvel::AppTabSegment"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::PageTab);
    if (className == "quorvel::AppFilterChip"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::ButtonMenu);
    if (className == "quorvel::AppChoiceChip"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::RadioButton);
    // A tapped card or row: a button named by its whole text, "&" included.
    if (className == "quorvel::KitIconButton"_L1 || className == "quorvel::TapCard"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::Button);
    if (className == "quorvel::AppSegmentedTabs"_L1)
        return new KitContainerAccessible(widget, QAccessible::PageTabList);
    if (className == "quorvel::AppIconView"_L1 || className == "quorvel::AppIconBadge"_L1)
        return new KitGraphicAccessible(widget);
    if (className == "quorvel::ProgressSpinner"_L1)
        return new SpinnerAccessible(widget);
    // The pages of a document, read and scrolled with the keyboard.
    if (className == "quorvel::PdfDocumentView"_L1)
        return new KitContainerAccessible(widget, QAccessible::Document);
    // Plain containers, and any widget given a role of its own: the toolkit's own interface, without
    // the decorative children.
    if (className == "QWidget"_L1 || widget->property(kRoleProperty).isValid())
        return new KitContainerAccessible(widget);
    return nullptr;
}

} // namespace

KitContainerAccessible::KitContainerAccessible(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

QAccessible::Role KitContainerAccessible::role() const
{
    // A role set through `setRole()` overrides the one given at construction and is read on each
    // query, so a later change takes effect without a new interface.
    const QVariant given = widget()->property(kRoleProperty);
    return given.isValid() ? QAccessible::Role(given.toInt()) : QAccessibleWidget::role();
}

int KitContainerAccessible::childCount() const
{
    return int(shownChildren(widget()).size());
}

QAccessibleInterface* KitContainerAccessible::child(int index) const
{
    const QList<QWidget*> children = shownChildren(widget());
    if (index < 0 || index >= children.size())
        return nullptr;
    // Qt keeps the interface in its cache and owns it; callers must not delete it.
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int KitContainerAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The static cast below relies on this check. A widget that `shownChildren()` leaves out also
    // gives -1, as the search does not find it.
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
}

QString KitTextAccessible::text(QAccessible::Text t) const
{
    // Read through the property system, so any widget with a `text` property works without its
    // type being known here; without such a property the name is empty.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return widget()->property("text").toString();
    return KitContainerAccessible::text(t);
}

KitGraphicAccessible::KitGraphicAccessible(QWidget* widget, std::function<QString()> label)
    : KitContainerAccessible(widget, QAccessible::Graphic)
    , _label(std::move(label))
{
}

QString KitGraphicAccessible::text(QAccessible::Text t) const
{
    // The label function is called at each query, so the name can follow the widget's current
    // state. Without one the container's answer is used.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && _label)
        return _label();
    return KitContainerAccessible::text(t);
}

void KitAccessibility::install()
{
    static bool installed = false;
    // The toolkit installs its own factory while the application starts; ours must come after it to
    // be asked first, so it waits for the application.
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    installed = true;
    QAccessible::installFactory(&kitFactory);
    KitFocusRing::install();
}

void KitAccessibility::install(const char* className, Maker make)
{
    // Stored before `install()`, which may return early: the maker is kept and used once the
    // factory is in place. Registering a class name again replaces its maker.
    makers().insert(QString::fromLatin1(className), make);
    install();
}

void KitAccessibility::setDecorative(QWidget* widget, bool decorative)
{
    widget->setProperty(kDecorativeProperty, decorative);
}

void KitAccessibility::setRole(QWidget* widget, QAccessible::Role role)
{
    // Set this before assistive tools first query the widget. Qt caches interfaces, so a widget
    // already answered by the toolkit's own one would not be looked at again.
    widget->setProperty(kRoleProperty, int(role));
}

bool KitAccessibility::isDecorative(const QWidget* widget)
{
    // An accessible name outweighs the mark: a decorative widget that is given one becomes visible
    // to assistive tools again.
    return widget->property(kDecorativeProperty).toBool() && widget->accessibleName().isEmpty();
}

void KitAccessibility::announce(QWidget* source)
{
    // The new name has to be in place before this is called. The name change goes out first, so
    // that the alert refers to the current text.
    QAccessibleEvent named(source, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace quorvel
