/*
 * Watches show and hide events of the whole application and decorates dialogs from outside, so no
 * dialog needs code for it. On show, a dialog gets an outline child that stays with it, and a
 * modal one also a backdrop child in the window under it; on hide the backdrop is deleted. Neither
 * is stored in a list: both are found again by searching the children of the dialog or of that
 * window.
 */
#include "core/widgets/kit_dialog_frame.h"

#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// outlineOf() finds the outline by this name, which keeps a dialog shown again from getting a
// second one.
constexpr const char* kOutlineName = "kitDialogOutline";

// The outline: drawn over the dialog's edge, transparent to the mouse and to assistive tools.
class DialogOutline : public QWidget {
public:
    explicit DialogOutline(QDialog* dialog) : QWidget(dialog)
    {
        setObjectName(QString::fromLatin1(kOutlineName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        KitAccessibility::setDecorative(this);
        dialog->installEventFilter(this);
        fit();
        // Made as the dialog shows: a child added to a shown widget shows only when told.
        show();
    }

    // Runs on resize and whenever the dialog gains a child, since a new child is stacked on top
    // and would cover the outline.
    void fit()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            fit();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(KitPalette::theme().scheme.outline, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inward puts the one-pixel pen wholly inside the widget: at a width of 400
        // the sides run at 0.5 and 399.5 and fill the first and last pixel columns.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The scrim over the window a modal dialog opens over.
class DialogBackdrop : public QWidget {
public:
    // Child of the dimmed window, not of the dialog; `dialog` is kept only to tell whose backdrop
    // this is.
    DialogBackdrop(QWidget* window, QDialog* dialog) : QWidget(window), _dialog(dialog)
    {
        setObjectName(u"kitDialogBackdrop"_s);
        setFocusPolicy(Qt::NoFocus);
        KitAccessibility::setDecorative(this);
        window->installEventFilter(this);
        setGeometry(window->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitPalette::scrim()); }

public:
    // Public for backdropOf(), which compares it; it turns null when the dialog is destroyed.
    const QPointer<QDialog> _dialog;
};

// The parent may be a widget deep inside a page; window() climbs to its top level, so the entire
// window is dimmed. Null for a dialog without a parent.
QWidget* windowUnder(const QDialog* dialog)
{
    return dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

bool isModal(const QDialog* dialog)
{
    return dialog->isModal() || dialog->windowModality() != Qt::NonModal;
}

// Returns false on every path, so the events it sees still reach their receivers.
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Every event of the application passes here, so the cheap type test comes before the
        // cast.
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        // A dialog embedded in another widget as a plain child is not framed.
        if (!dialog || !dialog->isWindow())
            return false;
        if (type == QEvent::Hide) {
            // With no backdrop this deletes null, which does nothing. The next show makes a new
            // one.
            delete KitDialogFrame::backdropOf(dialog);
            return false;
        }
        if (!KitDialogFrame::outlineOf(dialog))
            new DialogOutline(dialog);
        QWidget* under = windowUnder(dialog);
        if (under && isModal(dialog) && !KitDialogFrame::backdropOf(dialog)) {
            auto* backdrop = new DialogBackdrop(under, dialog);
            backdrop->show();
            backdrop->raise();
            // A dialog deleted while shown takes its scrim with it.
            QObject::connect(dialog, &QObject::destroyed, backdrop, &QObject::deleteLater);
        }
        return false;
    }
};

} // namespace

void KitDialogFrame::install()
{
    // The flag is set only once an application exists, so a call made too early does not block a
    // later one.
    static bool installed = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (installed || !app)
        return;
    installed = true;
    app->installEventFilter(new DialogWatcher(app));
}

QWidget* KitDialogFrame::outlineOf(const QDialog* dialog)
{
    return dialog->findChild<QWidget*>(QString::fromLatin1(kOutlineName), Qt::FindDirectChildrenOnly);
}

QWidget* KitDialogFrame::backdropOf(const QDialog* dialog)
{
    QWidget* under = windowUnder(dialog);
    if (!under)
        return nullptr;
    // Several dialogs can be open over one window, each with its own backdrop, so the owner is
    // compared too. The class has no Q_OBJECT, hence dynamic_cast instead of qobject_cast.
    for (QObject* child : under->children()) {
        auto* backdrop = dynamic_cast<DialogBackdrop*>(child);
        if (backdrop && backdrop->_dialog == dialog)
            return backdrop;
    }
    return nullptr;
}

} // namespace quorvel
