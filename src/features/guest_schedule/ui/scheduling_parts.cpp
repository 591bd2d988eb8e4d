/*
 * Builds the small widgets, texts and coroutine helpers that pages about scheduled calls can
 * share. The two badge functions wrap one painted widget, and a person row embeds such a badge
 * inside a tappable card. Chips are arranged by a private wrapping layout that setFlowChildren
 * installs on a holder once and refills on later calls, clearing it through clearLayout and
 * retire. Because retire defers deletion to the event loop, a refill may be started from a click
 * on one of the widgets being replaced. The coroutines at the end suspend their caller until a
 * dialog is answered or a pushed page is destroyed.
 */
#include "features/guest_schedule/ui/scheduling_parts.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/guest/guest_routes.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel::schedule_parts {

namespace {

// A round badge: a soft primary disc with initials or a glyph.
class ScheduleBadge : public QWidget {
public:
    ScheduleBadge(QString text, AppGlyph glyph, int size, QWidget* parent)
        : QWidget(parent)
        , _text(std::move(text))
        , _glyph(glyph)
    {
        setFixedSize(size, size);
        // Lets clicks fall through to the widget underneath, so a tap on the badge inside a row
        // still counts as a tap on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor disc = KitPalette::current().primary;
        disc.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(rect());
        const QColor ink = KitPalette::current().primary;
        // A glyph takes precedence over the text; initialsBadge passes kNoGlyph to reach the text
        // branch below.
        if (_glyph != kNoGlyph) {
            // A quarter is cut from each side, so a 36 pixel badge draws its glyph in the middle
            // 18 pixels.
            const double inset = width() * 0.25;
            AppIcon::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _glyph, ink);
            return;
        }
        QFont f = font();
        // Text takes two fifths of the height in integer arithmetic: 36 gives 14. The floor of 9
        // takes effect for badges under 23 pixels.
        f.setPixelSize(qMax(9, height() * 2 / 5));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    AppGlyph _glyph;
};

// Lays its items out like words: left to right (right to left in Arabic), wrapping to new lines.
class ScheduleChipFlow : public QLayout {
public:
    explicit ScheduleChipFlow(QWidget* parent) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(Space::sm);
    }
    ~ScheduleChipFlow() override
    {
        // A QLayout subclass owns its items and has to delete them itself. The widgets behind them
        // belong to their parent widget and are not touched here.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { _items.append(item); }
    int count() const override { return int(_items.size()); }
    // QList::value returns null for an index out of range, which is how Qt's layout code
    // recognises the end of the items.
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        _place(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        // The minimum is the largest single item, since everything else can wrap below it. The
        // real height comes from heightForWidth.
        QSize size;
        for (QLayoutItem* item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Measuring and placing share this one pass so that the reported height matches the
    // arrangement. With apply false nothing moves. For example, at width 200 and spacing 8, chips
    // 90, 90 and 60 wide start at 0, 98 and 196; the third would end at 256, so it wraps to a
    // second line.
    int _place(const QRect& rect, bool apply) const
    {
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0;
        int y = 0;
        int line = 0;
        for (QLayoutItem* item : _items) {
            const QSize hint = item->sizeHint();
            // The x > 0 test keeps an item wider than the whole rectangle on its own line instead
            // of wrapping it again and leaving an empty line above.
            if (x > 0 && x + hint.width() > rect.width()) {
                x = 0;
                y += line + spacing();
                line = 0;
            }
            if (apply) {
                // QRect::right() is x + width - 1, hence the + 1. In a rectangle from 0 with width
                // 300, the first 80 pixel chip lands at 220 when mirrored and ends exactly at the
                // right edge.
                const int left = rtl ? rect.right() + 1 - x - hint.width() : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, rect.y() + y), hint));
            }
            x += hint.width() + spacing();
            line = qMax(line, hint.height());
        }
        return y + line;
    }

    QList<QLayoutItem*> _items;
};

} // namespace

QWidget* initialsBadge(const QString& initials, int size, QWidget* parent)
{
    return new ScheduleBadge(initials, kNoGlyph, size, parent);
}

QWidget* glyphBadge(AppGlyph glyph, int size, QWidget* parent)
{
    return new ScheduleBadge(QString(), glyph, size, parent);
}

QString badgeInitials(const QString& initials, const QString& fullName)
{
    if (!initials.isEmpty())
        return initials;
    if (!fullName.isEmpty())
        return fullName.left(1).toUpper();
    return u"?"_s;
}

QWidget* personResultRow(const QString& objectName, const QString& initials, const QString& fullName,
                         const QString& email, bool chosen, std::function<void()> onTap)
{
    constexpr int kBadge = 36;
    auto* row = new TapCard(TapCard::Look::row);
    row->setObjectName(objectName);
    row->setAccessibleName(fullName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    line->setSpacing(Space::lg);
    line->addWidget(initialsBadge(initials, kBadge, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new KitText(fullName, TextStyle::body, &KitPalette::currentTitle, row);
    name->setMaxLines(1);
    texts->addWidget(name);
    if (!email.isEmpty()) {
        auto* mail = new KitText(email, TextStyle::caption, &KitPalette::currentMuted, row);
        mail->setMaxLines(1);
        texts->addWidget(mail);
    }
    line->addLayout(texts, 1);
    line->addWidget(new AppIconView(
        chosen ? AppIcon::checkCircle : AppIcon::addCircle, IconSize::action,
        [] { return KitPalette::current().primary; }, row));
    // Without an e-mail the row is disabled and onTap is never connected; otherwise the callback
    // is moved into a connection that lives as long as the row.
    if (email.isEmpty())
        row->setEnabled(false);
    else
        QObject::connect(row, &QAbstractButton::clicked, row, std::move(onTap));
    return row;
}

QToolButton* iconButton(const QString& objectName, AppGlyph glyph, const QString& tooltip, QWidget* parent,
                        std::function<QColor()> color)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    if (!color)
        color = [] { return KitPalette::current().muted; };
    button->setIcon(AppIcon::icon(glyph, color));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString mediumWhen(const QDateTime& local)
{
    const QLocale locale;
    return locale.toString(local.date(), u"d MMM yyyy"_s) + u" • "_s +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString longWhen(const QDateTime& local, const QString& separator)
{
    const QLocale locale;
    return locale.toString(local.date(), QLocale::LongFormat) + separator +
           locale.toString(local.time(), u"HH:mm"_s);
}

void showMessage(const QWidget* context, const QString& text)
{
    if (context)
        rootScaffoldMessengerKey.showMessage(text);
}

QCoro::Task<bool> confirmCancel(QWidget* context)
{
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Cancel this call?"_s),
        L10n::t(u"The join link will stop working. People you invited won’t be able to join."_s),
        {{L10n::t(u"Keep it"_s), false, ChoiceDialog::Look::text, u"keepCall"_s},
         {L10n::t(u"Cancel call"_s), true, ChoiceDialog::Look::destructive, u"confirmCancelCall"_s}});
    dialog->setObjectName(u"cancelCallDialog"_s);
    co_return co_await askChoice(context, dialog);
}

void retire(QWidget* widget)
{
    // Null is accepted because clearLayout passes item->widget(), which is null for spacers and
    // nested layouts.
    if (!widget)
        return;
    widget->hide();
    widget->setObjectName(QString());
    // The search is recursive, so names deep inside the widget are cleared too and a replacement
    // built right away can reuse them without ambiguity.
    for (QWidget* named : widget->findChildren<QWidget*>())
        named->setObjectName(QString());
    widget->deleteLater();
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
}

void setFlowChildren(QWidget* holder, const QList<QWidget*>& chips)
{
    QLayout* flow = holder->layout();
    // Constructing the layout with the holder as parent installs it, so the next call finds it
    // through holder->layout() and reuses it.
    if (!flow)
        flow = new ScheduleChipFlow(holder);
    clearLayout(flow);
    for (QWidget* chip : chips) {
        // Changing a widget's parent hides it, which is why each chip is shown explicitly after
        // being added.
        chip->setParent(holder);
        flow->addWidget(chip);
        chip->show();
    }
    // An empty list hides the holder, so it takes up no room in the layout around it.
    holder->setVisible(!chips.isEmpty());
    holder->updateGeometry();
}

QCoro::Task<> pageClosed(QWidget* page)
{
    // A null page counts as already closed, and the coroutine finishes without suspending.
    if (page)
        co_await signalOrGone(page, &QObject::destroyed);
}

// The call is taken by value so that the coroutine frame holds its own copy, whatever happens to
// the caller's list meanwhile.
QCoro::Task<> hostCall(QWidget* context, ProviderScope& scope, ScheduledCall call)
{
    QWidget* page =
        screenRegistry().push(context, scope, MeetGuestRoute{.inviteId = call.inviteId, .title = call.title});
    co_await pageClosed(page);
}

} // namespace quorvel::schedule_parts
