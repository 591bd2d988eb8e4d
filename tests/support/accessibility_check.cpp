/*
 * Finds accessibility and keyboard faults by walking two structures: the tree of
 * QAccessibleInterface objects for names, roles and actions, and the window's focus chain for Tab
 * order. `check` recurses through the tree and collects one line per fault, labelled by
 * `describe`. `tabPath` sends real Tab presses, and `expectTabOrderFollowsLayout` compares the
 * resulting path with widget geometry and with the stops that `tabStops` predicts. The two
 * `expect` functions turn a non-empty fault list into a test failure.
 */
#include "accessibility_check.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusFrame>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

constexpr int kMaxTabStops = 500;

// Roles that a person presses (as opposed to types into or drags).
bool isPressable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// Roles that a person operates: pressed, typed into or dragged.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
        return true;
    default:
        return isPressable(role);
    }
}

// Roles that say nothing about what a thing is: the "filler" of assistive tools.
bool isFiller(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Whitespace:
    case QAccessible::Border:
    case QAccessible::Window:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = roles.valueToKey(role);
    // A value outside the enum has no key, so the bare number is printed instead.
    return key ? QString::fromLatin1(key) : QString::number(role);
}

QString describe(QAccessibleInterface* iface)
{
    QObject* object = iface->object();
    QString line = object ? QString::fromLatin1(object->metaObject()->className()) : u"(no object)"_s;
    if (object && !object->objectName().isEmpty())
        line += u" #"_s + object->objectName();
    line += u" ["_s + roleName(iface->role()) + u"]"_s;
    const QString name = iface->text(QAccessible::Name);
    if (!name.isEmpty())
        line += u" \""_s + name + u"\""_s;
    // A named check box reads like `QCheckBox #remember [CheckBox] "Remember me"`; the object name
    // and the quoted name are left out when empty.
    return line;
}

// Whether Tab stops at the element: widgets that take the focus from the keyboard, not windows.
bool isTabStop(QObject* object, const QAccessible::State& state)
{
    // Elements that are not widgets, such as items inside a view, have no focus policy, so their
    // reported state decides.
    if (!object || !object->isWidgetType())
        return state.focusable;
    const auto* widget = static_cast<QWidget*>(object);
    return !widget->isWindow() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The text a widget shows, when it has a "text" property (labels, buttons, the kit's texts).
QString shownText(QObject* object)
{
    // The lookup goes through the meta-object, so a class with a declared "text" property takes
    // part without being listed here.
    if (!object || object->metaObject()->indexOfProperty("text") < 0)
        return {};
    return object->property("text").toString().trimmed();
}

void check(QAccessibleInterface* iface, QStringList& offenders, QSet<QObject*>& seen)
{
    if (!iface || !iface->isValid())
        return;
    QObject* object = iface->object();
    // `seen` spares an object reachable by two routes from being reported twice. Elements without
    // an object have no identity to compare, so they are checked on each visit. A focus frame is
    // only decoration around another widget.
    if (object && (seen.contains(object) || qobject_cast<QFocusFrame*>(object)))
        return;
    seen.insert(object);
    const QAccessible::State state = iface->state();
    // Returning here also skips the children, so nothing below an invisible element is examined.
    if (state.invisible)
        return;
    const QAccessible::Role role = iface->role();
    const QString name = iface->text(QAccessible::Name).trimmed();
    const QString where = describe(iface);
    const auto fault = [&](const QString& what) { offenders << where + u": "_s + what; };

    if (isInteractive(role) && name.isEmpty())
        fault(u"interactive element without a name"_s);
    // A disabled control offers no action until it can be used again.
    if (isPressable(role) && !state.disabled) {
        const QAccessibleActionInterface* actions = iface->actionInterface();
        // An element without an action interface yields an empty list and so fails the test below.
        const QStringList names = actions ? actions->actionNames() : QStringList();
        if (!names.contains(QAccessibleActionInterface::pressAction()) &&
            !names.contains(QAccessibleActionInterface::toggleAction()) &&
            !names.contains(QAccessibleActionInterface::showMenuAction()))
            fault(u"no press, toggle or menu action"_s);
    }
    if (isTabStop(object, state) && isFiller(role))
        fault(u"a Tab stop without a role of its own"_s);
    // The text of an edit field is its content, not its label, so it is exempt here; a nameless
    // one is already caught as an interactive element.
    if (role != QAccessible::EditableText && !shownText(object).isEmpty() && name.isEmpty())
        fault(u"shows a text that has no name"_s);
    // "&" before a space or at the end marks no shortcut letter: it is part of the words ("Audit & Risk"),
    // and a name without it reads them wrong.
    static const QRegularExpression plainAmpersand(u"&(\\s|$)"_s);
    if (shownText(object).contains(plainAmpersand) && !name.contains(u'&'))
        fault(u"drops the \"&\" of its text"_s);
    // The button's own setting is compared with the accessible state, which shows a custom
    // interface that forgot to pass the setting on.
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && button->isCheckable() && !state.checkable)
        fault(u"checkable but does not report its state"_s);
    if (role == QAccessible::PageTab && !state.checkable && !state.selectable)
        fault(u"a tab that does not report whether it is selected"_s);

    // Children come after the element's own faults, so the list reads from the outside in.
    for (int i = 0; i < iface->childCount(); ++i)
        check(iface->child(i), offenders, seen);
}

// Visible, enabled controls under `root` that Tab would stop at.
QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A widget with a focus proxy hands its focus on, so the proxy is the stop to expect, not
        // the widget itself.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && !qobject_cast<QFocusFrame*>(widget) && !widget->isWindow())
            stops.append(widget);
    }
    return stops;
}

// Whether `b` comes before `a` in reading order: wholly above it, or beside it on the start side.
bool readsBefore(const QRect& b, const QRect& a, bool rightToLeft)
{
    // QRect's `bottom()` is top + height - 1: a box at y 0 with height 20 ends at 19, so one
    // starting at 20 lies wholly below it. Boxes that share rows are compared sideways, and boxes
    // overlapping both ways count as neither before nor after.
    if (b.bottom() < a.top())
        return true;
    if (b.top() > a.bottom())
        return false;
    return rightToLeft ? b.left() > a.right() : b.right() < a.left();
}

} // namespace

QString describe(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? describe(iface) : QString::fromLatin1(widget->metaObject()->className());
}

QStringList accessibilityOffenders(QWidget* root)
{
    QStringList offenders;
    QSet<QObject*> seen;
    // A root without an accessible interface gives an empty list, because `check` returns at once
    // on null.
    check(QAccessible::queryAccessibleInterface(root), offenders, seen);
    return offenders;
}

bool expectAccessible(QWidget* root)
{
    const QStringList offenders = accessibilityOffenders(root);
    if (offenders.isEmpty())
        return true;
    const QString message =
        u"%1 accessibility fault(s):\n  "_s.arg(offenders.size()) + offenders.join(u"\n  "_s);
    // `qFail` is called directly because the QFAIL macro returns without a value, which a bool
    // function cannot do.
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return false;
}

QList<QWidget*> tabPath(QWidget* root)
{
    QList<QWidget*> path;
    const QList<QWidget*> stops = tabStops(root);
    if (stops.isEmpty())
        return path;
    // The first stop of the focus chain that lies under root.
    QWidget* first = nullptr;
    // The focus chain is a ring, so coming back to the window means that every widget in it has
    // been tried.
    for (QWidget* w = root->window()->nextInFocusChain(); w && w != root->window();
         w = w->nextInFocusChain()) {
        if (stops.contains(w)) {
            first = w;
            break;
        }
    }
    if (!first)
        return path;
    first->setFocus(Qt::TabFocusReason);
    QWidget* current = QApplication::focusWidget();
    // The walk ends when focus leaves `root`, when a widget repeats, or at the cap. The repeat
    // test matters because Tab wraps round at the end of the chain.
    while (current && root->isAncestorOf(current) && !path.contains(current) && path.size() < kMaxTabStops) {
        path.append(current);
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
    }
    return path;
}

bool expectTabOrderFollowsLayout(QWidget* root)
{
    const QList<QWidget*> path = tabPath(root);
    QStringList faults;
    const bool rtl = root->layoutDirection() == Qt::RightToLeft;
    // Boxes are mapped into `root`'s coordinates, since `pos()` is relative to each widget's own
    // parent and would not compare across containers.
    const auto box = [root](QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    // Neighbouring pairs are enough to find each backward step; with a path of fewer than two
    // widgets the loop does not run.
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (readsBefore(box(path[i]), box(path[i - 1]), rtl))
            faults << u"Tab goes back from %1 to %2"_s.arg(describe(path[i - 1]), describe(path[i]));
    }
    // Catches stops the walk missed, including the case where no focus was gained and the path is
    // empty.
    for (QWidget* stop : tabStops(root)) {
        if (!path.contains(stop))
            faults << u"Tab never reaches %1"_s.arg(describe(stop));
    }
    if (faults.isEmpty())
        return true;
    const QString message = u"%1 keyboard fault(s):\n  "_s.arg(faults.size()) + faults.join(u"\n  "_s);
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return false;
}

} // namespace quorvel::testing
