/*
 * Searches contacts and gathers the ticked addresses. A change of the search text restarts the
 * debounce timer, whose timeout runs _runSearch(); that fetches contacts and lets _showResults()
 * rebuild the rows. Check boxes report to tick(), which keeps the choice in `_picked` and
 * `_pickedOrder`, apart from the rows, so a rebuilt row gets its tick back. ask() opens the
 * dialog, waits for its answer without blocking and returns the addresses in the order of ticking.
 */
#include "features/calling/ui/add_people_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/messaging/messaging_repository.h"
#include "features/profile/profile_providers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A contact's row: a press anywhere on it ticks or clears its check box.
class AddPeopleContactRow : public QWidget {
public:
    using QWidget::QWidget;
    QCheckBox* box = nullptr;

protected:
    // Accepted so that the press stops at the row; QWidget's own handler would pass it on to the
    // parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the row leaves the tick alone. toggle() emits toggled, so a click on
        // the row reaches tick() the same way as one on the box.
        if (box && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            box->toggle();
    }
};

} // namespace

AddPeopleDialog::AddPeopleDialog(ProviderScope& scope, std::shared_ptr<MessagingRepository> messages,
                                 Clock& clock, QWidget* parent)
    : QDialog(parent)
    , _scope(scope)
    , _messages(std::move(messages))
{
    setObjectName(u"addPeopleDialog"_s);
    setWindowTitle(L10n::t(u"Add people"_s));
    setAccessibleName(L10n::t(u"Add people"_s));
    setMaximumSize(kMaxWidth, kMaxHeight);
    resize(kMaxWidth, kMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Space::md);
    auto* title = new KitText(
        L10n::t(u"Add people"_s), TextStyle::bodyLargeBold, [] { return KitPalette::current().title; }, this);
    title->setHeading(true);
    column->addWidget(title);
    // The callback uses `_debounce`, which is created only near the end of this constructor, so
    // the text must not change before then.
    _search = new AppSearchField(L10n::t(u"Add people"_s), [this](const QString& text) {
        _pending = text;
        _debounce->start(kDebounce);
    });
    _search->setParent(this);
    column->addWidget(_search);
    _spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, this);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    _list = new QWidget(scroll);
    _list->setObjectName(u"addPeopleList"_s);
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(Space::xs);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L10n::t(u"Cancel"_s), this);
    cancel->setObjectName(u"addPeopleCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _add = new QPushButton(L10n::t(u"Add"_s), this);
    _add->setObjectName(u"addPeopleAdd"_s);
    _add->setEnabled(false);
    _add->setDefault(true);
    connect(_add, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_add);
    column->addLayout(buttons);

    _debounce = clock.createTimer(this);
    _debounce->setSingleShot(true);
    connect(_debounce, &ClockTimer::timeout, this, [this] { spawn(_runSearch(_pending)); });
    if (auto* field = _search->findChild<QLineEdit*>())
        field->setFocus();
    // The coroutine runs at once up to its first suspension and already calls _showResults(), so
    // the spinner, the list and the rows' layout must exist by now.
    spawn(_runSearch(QString()));
}

AddPeopleDialog::~AddPeopleDialog()
{
    // Keeps a waiting search from starting while the dialog is being taken apart.
    _debounce->stop();
}

QCoro::Task<> AddPeopleDialog::_runSearch(QString text)
{
    QPointer<AddPeopleDialog> self(this);
    // Numbers the searches so that only the latest one shows its result. If search 1 answers after
    // search 2 has begun, 1 differs from `_generation` 2 and its contacts are dropped.
    const int generation = ++_generation;
    _loading = true;
    _showResults();
    // The local copy keeps the repository alive through the await, even if the dialog goes
    // meanwhile.
    const std::shared_ptr<MessagingRepository> messages = _messages;
    // Stays empty when the fetch throws, so a failed search looks like one without matches.
    QList<ChatContact> found;
    try {
        found = co_await messages->contacts(text, kTake);
    } catch (...) {
    }
    // `self` is tested first: once the dialog is destroyed, `_generation` may not be read. An
    // outdated search also leaves `_loading` set for the newer one.
    if (!self || generation != _generation)
        co_return;
    _results = found;
    _loading = false;
    _showResults();
}

void AddPeopleDialog::_showResults()
{
    _spinner->setVisible(_loading);
    _list->setVisible(!_loading);
    // takeAt() gives up ownership of the layout item only, so item and row widget are deleted
    // separately. The closing stretch is an item without a widget, hence the null check.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // During a search the list is empty, yet `_results` and shown() still hold the previous
    // contacts.
    if (_loading)
        return;
    for (const ChatContact& contact : std::as_const(_results))
        _rows->addWidget(_row(contact));
    // Takes up the spare height, so that a few rows stay together at the top.
    _rows->addStretch(1);
}

QWidget* AddPeopleDialog::_row(const ChatContact& contact)
{
    const QString name = contact.fullName.isEmpty() ? contact.email : contact.fullName;
    auto* row = new AddPeopleContactRow(_list);
    row->setObjectName(u"addPeopleContact"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xs, Space::xs, Space::xs, Space::xs);
    layout->setSpacing(Space::md);
    auto* box = new QCheckBox(row);
    box->setObjectName(u"addPeopleRow"_s);
    box->setProperty("email", contact.email);
    // The check box speaks for the whole row to a screen reader, which is why the picture and both
    // texts are marked decorative below.
    box->setAccessibleName(name);
    box->setAccessibleDescription(contact.email);
    // Set before the connection is made, so restoring a tick does not call tick().
    box->setChecked(_picked.contains(contact.email));
    // The address is captured by value because `contact` refers into `_results`, which the next
    // search replaces.
    connect(box, &QCheckBox::toggled, this, [this, email = contact.email](bool on) { tick(email, on); });
    row->box = box;
    layout->addWidget(box);
    UserAvatar::Options look;
    look.initials = contact.initials;
    auto* avatar = new UserAvatar(_scope, userPhotoBytesProvider, contact.photoUrl, name, kAvatarRadius,
                                  std::move(look), row);
    avatar->setObjectName(u"addPeopleAvatar"_s);
    KitAccessibility::setDecorative(avatar);
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new KitText(
        name, TextStyle::bodySemibold, [] { return KitPalette::current().title; }, row);
    title->setMaxLines(1);
    KitAccessibility::setDecorative(title);
    texts->addWidget(title);
    auto* email = new KitText(
        contact.email, TextStyle::caption, [] { return KitPalette::current().muted; }, row);
    email->setMaxLines(1);
    KitAccessibility::setDecorative(email);
    texts->addWidget(email);
    layout->addLayout(texts, 1);
    return row;
}

// The set answers whether an address is ticked and the list keeps the order; both change together.
// Ticking A and B, then clearing and ticking A again, gives B, A. Repeating the same state changes
// nothing. A direct call does not move the check box of a visible row.
void AddPeopleDialog::tick(const QString& email, bool on)
{
    if (on && !_picked.contains(email)) {
        _picked.insert(email);
        _pickedOrder << email;
    } else if (!on && _picked.remove(email)) {
        _pickedOrder.removeAll(email);
    }
    _add->setEnabled(!_picked.isEmpty());
}

QStringList AddPeopleDialog::chosen() const
{
    return _pickedOrder;
}

QCoro::Task<QStringList> AddPeopleDialog::ask(QWidget* context, ProviderScope& scope,
                                              std::shared_ptr<MessagingRepository> messages, Clock& clock)
{
    auto* dialog = new AddPeopleDialog(scope, std::move(messages), clock, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QStringList chosen;
    // The choice is copied out while the dialog still exists, as it deletes itself on closing and
    // may not be read after the await. The reference to `chosen` stays valid because the suspended
    // coroutine keeps its locals.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&chosen, dialog] { chosen = dialog->chosen(); });
    dialog->open();
    co_await dialogAnswer(dialog);
    co_return chosen;
}

} // namespace quorvel
