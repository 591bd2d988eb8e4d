#include "core/widgets/kit_accessibility.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_tab_segment.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_dots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr const char* kDecorativeProperty = "kitDecorative";
constexpr const char* kRoleProperty = "kitAccessibleRole";

// The child widgets assistive tools see: not windows, menus or the focus ring, not decorative ones.
QList<QWidget*> shownChildren(const QWidget* widget)
{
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

// Any widget of the kit, and every plain container: the toolkit's widget interface whose children
// leave out what shownChildren() leaves out.
class ContainerAccessible : public QAccessibleWidget {
public:
    explicit ContainerAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(widget, role)
    {
    }

    QAccessible::Role role() const override
    {
        const QVariant given = widget()->property(kRoleProperty);
        return given.isValid() ? QAccessible::Role(given.toInt()) : QAccessibleWidget::role();
    }

    int childCount() const override { return int(shownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shownChildren(widget());
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
};

// A text the kit paints itself: its whole text (never the elided one) is the name.
class TextAccessible : public ContainerAccessible {
public:
    TextAccessible(QWidget* widget, QAccessible::Role role) : ContainerAccessible(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->property("text").toString();
        return ContainerAccessible::text(t);
    }

    QAccessible::Role role() const override
    {
        if (auto* text = qobject_cast<KitText*>(widget()))
            return text->isHeading() ? QAccessible::Heading : QAccessible::StaticText;
        return ContainerAccessible::role();
    }
};

// A picture: named by its accessible name, or by what `label` gives.
class GraphicAccessible : public ContainerAccessible {
public:
    GraphicAccessible(QWidget* widget, std::function<QString()> label = {})
        : ContainerAccessible(widget, QAccessible::Graphic)
        , _label(std::move(label))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && _label)
            return _label();
        return ContainerAccessible::text(t);
    }

private:
    std::function<QString()> _label;
};

// The kit's buttons: named by their text, else by their tooltip (icon-only buttons), pressed by the
// toolkit's click; checkable ones report whether they are checked, tabs also as selected.
class ButtonAccessible : public ContainerAccessible {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role) : ContainerAccessible(button, role) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            const QString shown = button()->text();
            return shown.isEmpty() ? button()->toolTip() : QString(shown).replace(u"&&"_s, u"&"_s);
        }
        if (t == QAccessible::Description && button()->accessibleDescription().isEmpty()) {
            // The tooltip already serves as the name of an icon-only button.
            return button()->text().isEmpty() ? QString() : button()->toolTip();
        }
        return ContainerAccessible::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ContainerAccessible::state();
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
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
        return names + ContainerAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (!button()->isEnabled())
            return;
        if (name == pressAction() || name == showMenuAction())
            button()->click();
        else
            ContainerAccessible::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {u"Space"_s};
        return ContainerAccessible::keyBindingsForAction(name);
    }
};

// A card that can be tapped is a button: its title is the name, the text after the title the
// description, and pressing it runs the card's tap. A card without a tap is a plain container.
class CardAccessible : public ContainerAccessible {
public:
    explicit CardAccessible(AppListCard* card) : ContainerAccessible(card) {}

    AppListCard* card() const { return static_cast<AppListCard*>(widget()); }

    QAccessible::Role role() const override
    {
        return card()->isTappable() ? QAccessible::Button : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!card()->isTappable())
            return ContainerAccessible::text(t);
        if (t == QAccessible::Name && card()->accessibleName().isEmpty())
            return _texts().value(0);
        if (t == QAccessible::Description && card()->accessibleDescription().isEmpty())
            return _texts().value(1);
        return ContainerAccessible::text(t);
    }

    QStringList actionNames() const override
    {
        if (!card()->isTappable())
            return ContainerAccessible::actionNames();
        return QStringList{pressAction()} + ContainerAccessible::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            card()->press();
        else
            ContainerAccessible::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {u"Space"_s, u"Return"_s};
        return ContainerAccessible::keyBindingsForAction(name);
    }

private:
    // The card's title (its first AppCardTitle, else its first text), then the text that follows it.
    QStringList _texts() const
    {
        QList<KitText*> texts;
        for (KitText* text : card()->findChildren<KitText*>()) {
            if (text->isVisibleTo(card()) && !text->text().trimmed().isEmpty())
                texts.append(text);
        }
        qsizetype title = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (qobject_cast<AppCardTitle*>(texts[i])) {
                title = i;
                break;
            }
        }
        QStringList result;
        for (qsizetype i = title; i < texts.size() && result.size() < 2; ++i)
            result.append(texts[i]->text());
        return result;
    }
};

// The indeterminate spinner: a busy progress indicator named "Loading…".
class SpinnerAccessible : public ContainerAccessible {
public:
    explicit SpinnerAccessible(QWidget* spinner) : ContainerAccessible(spinner, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return L10n::t(u"Loading…"_s);
        return ContainerAccessible::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ContainerAccessible::state();
        s.busy = true;
        return s;
    }
};

// The bottom message: a notification named by the message it shows.
class MessageAccessible : public ContainerAccessible {
public:
    explicit MessageAccessible(BottomMessageHost* host) : ContainerAccessible(host, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<BottomMessageHost*>(widget())->currentMessage();
        return ContainerAccessible::text(t);
    }
};

QString stepText(const ProgressDots* dots)
{
    return L10n::f(u"Step {0} of {1}"_s, {dots->current() + 1, dots->count()});
}

QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (className == "quorvel::KitText"_L1 || className == "quorvel::AppPill"_L1)
        return new TextAccessible(widget, QAccessible::StaticText);
    if (className == "quorvel::AppTabSegment"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::PageTab);
    if (className == "quorvel::AppFilterChip"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::ButtonMenu);
    if (className == "quorvel::AppChoiceChip"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::RadioButton);
    // A tapped card or row: a button named by its whole text, "&" included.
    if (className == "quorvel::KitIconButton"_L1 || className == "quorvel::TapCard"_L1)
        return new ButtonAccessible(static_cast<QAbstractButton*>(widget), QAccessible::Button);
    if (className == "quorvel::AppListCard"_L1)
        return new CardAccessible(static_cast<AppListCard*>(widget));
    if (className == "quorvel::AppSegmentedTabs"_L1)
        return new ContainerAccessible(widget, QAccessible::PageTabList);
    if (className == "quorvel::AppIconView"_L1 || className == "quorvel::AppIconBadge"_L1)
        return new GraphicAccessible(widget);
    if (className == "quorvel::FileTypeIcon"_L1) {
        auto* icon = static_cast<FileTypeIcon*>(widget);
        return new GraphicAccessible(widget, [icon] { return icon->kind().label; });
    }
    if (className == "quorvel::ProgressDots"_L1) {
        auto* dots = static_cast<ProgressDots*>(widget);
        return new GraphicAccessible(widget, [dots] { return stepText(dots); });
    }
    if (className == "quorvel::ProgressSpinner"_L1)
        return new SpinnerAccessible(widget);
    // The pages of a document, read and scrolled with the keyboard.
    if (className == "quorvel::PdfDocumentView"_L1)
        return new ContainerAccessible(widget, QAccessible::Document);
    if (className == "quorvel::BottomMessageHost"_L1)
        return new MessageAccessible(static_cast<BottomMessageHost*>(widget));
    // Plain containers, and any widget given a role of its own: the toolkit's own interface, without
    // the decorative children.
    if (className == "QWidget"_L1 || widget->property(kRoleProperty).isValid())
        return new ContainerAccessible(widget);
    return nullptr;
}

} // namespace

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

void KitAccessibility::setDecorative(QWidget* widget, bool decorative)
{
    widget->setProperty(kDecorativeProperty, decorative);
}

void KitAccessibility::setRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(kRoleProperty, int(role));
}

bool KitAccessibility::isDecorative(const QWidget* widget)
{
    return widget->property(kDecorativeProperty).toBool() && widget->accessibleName().isEmpty();
}

void KitAccessibility::announce(QWidget* source)
{
    QAccessibleEvent named(source, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace quorvel
