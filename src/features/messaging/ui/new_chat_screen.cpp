/*
 * Runs the people picker as a small state machine: taps change the selection, typing changes the
 * results, and both end in rebuilding the affected widgets from the member lists. A search passes
 * from the debounce timer through a numbered request to the result list, so the selection survives
 * a new search. Starting sends the selection to the repository and emits the created thread, which
 * the static entry point hands to its awaiting caller. Code after an await checks that the screen
 * still exists before it touches members.
 */
#include "features/messaging/ui/new_chat_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/chat_avatar.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString nameOf(const ChatContact& c)
{
    return c.fullName.isEmpty() ? c.email : c.fullName;
}

// The mark of a person not chosen: an empty ring in the muted colour.
class EmptyCircle : public QWidget {
public:
    explicit EmptyCircle(QWidget* parent) : QWidget(parent)
    {
        // The same size as the check mark, so a row keeps its layout when its person is chosen.
        setFixedSize(IconSize::toolbar, IconSize::toolbar);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(KitPalette::current().muted, 2));
        // The 2-wide pen reaches 1 beyond the path on each side; the inset of 2 keeps the whole
        // stroke inside the widget instead of clipped at its edge.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
};

} // namespace

NewChatScreen::NewChatScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
    , _debounce(_clock.createTimer(this))
{
    setObjectName(u"newChatScreen"_s);
    _debounce->setSingleShot(true);
    // Reads the text when the timer fires, not when a key is pressed: "an" followed by "ann"
    // within the delay gives one search, for "ann". The increment makes earlier requests stale.
    connect(_debounce, &ClockTimer::timeout, this, [this] { spawn(_runSearch(_pending, ++_searchAsk)); });

    _search = new AppSearchField(L10n::t(u"Search people by name or email"_s),
                                 [this](const QString& text) { setSearchText(text); });
    _chips = new QWidget;
    _chips->setObjectName(u"newChatChips"_s);
    _chipRow = new QHBoxLayout(_chips);
    _chipRow->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::xs);
    _chipRow->setSpacing(Space::md);
    auto* chipScroll = new KitScrollArea;
    chipScroll->setContent(_chips);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(Size::stripHeight + Space::lg);
    chipScroll->setObjectName(u"newChatChipStrip"_s);
    _groupName =
        kitLineEdit(u"newChatGroupName"_s, L10n::t(u"Group name (optional)"_s), Qt::ImhNone, nullptr);

    _spinner = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->addWidget(new ProgressSpinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    _none = new KitText(L10n::t(u"No people found"_s), TextStyle::bodyLarge,
                        [] { return KitPalette::current().muted; });
    _none->setObjectName(u"newChatNone"_s);
    _none->setAlignment(Qt::AlignHCenter);
    auto* noneHost = new QWidget;
    auto* noneLayout = new QVBoxLayout(noneHost);
    noneLayout->setContentsMargins(0, Space::section, 0, 0);
    noneLayout->addWidget(_none);
    noneLayout->addStretch(1);
    _listHost = new QWidget;
    _listLayout = new QVBoxLayout(_listHost);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(0);
    auto* listScroll = new KitScrollArea;
    listScroll->setContent(_listHost);
    _stack = new QStackedWidget;
    // The order of these pages matters: _rebuildResults selects the empty notice as index 1 and
    // the list as index 2.
    _stack->addWidget(_spinner);
    _stack->addWidget(noneHost);
    _stack->addWidget(listScroll);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    column->addWidget(_search);
    column->addWidget(chipScroll);
    auto* nameRow = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(Space::xl, 0, Space::xl, 0);
    nameLayout->addWidget(_groupName);
    column->addWidget(nameRow);
    column->addWidget(_stack, 1);

    _actions = new QWidget;
    _actionRow = new QHBoxLayout(_actions);
    _actionRow->setContentsMargins(0, 0, 0, 0);
    _page = new PageScaffold(title(), new ContentWidthLimiter(body, ContentWidthLimiter::kPageMaxWidth),
                             {_actions});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    _chipStrip = chipScroll;
    _nameRow = nameRow;
    // Needs the page, both rows and the stack to exist already. As _loading starts out true, this
    // first pass shows the spinner.
    _rebuild();
    // Runs from the event loop, after the constructor has returned. With the field as context
    // object, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, _search->field(), [field = _search->field()] { field->setFocus(); });
    // The first search skips the debounce, so the list fills before anything is typed.
    spawn(_runSearch(QString(), ++_searchAsk));
}

QCoro::Task<std::optional<ChatThread>> NewChatScreen::choose(ProviderScope& scope, QWidget* context)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* page = new NewChatScreen(scope);
    // Shared between the slot and this coroutine, so the outcome can still be read once the page
    // is gone.
    auto result = std::make_shared<std::optional<ChatThread>>();
    // Connected before the wait below: Qt calls slots in connection order, so the thread is stored
    // before a later connection can resume the coroutine.
    connect(page, &NewChatScreen::started, page, [result, page](const ChatThread& thread) {
        *result = thread;
        PageNavigator::maybePop(page);
    });
    navigator->push(page);
    // Also ends when the page goes away without the signal; the result is then still empty, which
    // tells the caller that nothing was started.
    co_await signalOrGone(page, &NewChatScreen::started);
    co_return *result;
}

QString NewChatScreen::keyOf(const ChatContact& contact)
{
    // Keyed by e-mail, two colleagues without one would be one choice: the user id tells them apart.
    if (contact.email.isEmpty() && contact.userId && !contact.userId->isEmpty())
        return u"id:"_s + *contact.userId;
    // Lower case makes "Ann@x" and "ann@x" one choice. The e-mail wins when a contact has both,
    // and the "id:" prefix above keeps user ids apart from addresses.
    return contact.email.toLower();
}

QString NewChatScreen::title() const
{
    return isGroup() ? L10n::t(u"New group"_s) : L10n::t(u"New chat"_s);
}

void NewChatScreen::setSearchText(const QString& text)
{
    _pending = text;
    // Starting a running timer restarts it, so the delay counts from the latest change.
    _debounce->start(kSearchDelay);
}

// The text is taken by value because the coroutine goes on after the caller's string may have
// gone.
QCoro::Task<> NewChatScreen::_runSearch(QString text, quint64 ask)
{
    QPointer<NewChatScreen> self(this);
    _loading = true;
    _rebuildResults();
    // The local shared pointer keeps the repository alive across the await, even if the screen is
    // destroyed meanwhile.
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const QList<ChatContact> found = co_await repository->contacts(text, kTake);
    // Only the answer to the newest text counts, whatever order the answers come in.
    if (!self || ask != _searchAsk)
        co_return;
    // Reached by the newest request only: if request 2 is out when the answer to 1 arrives, that
    // answer returns above and leaves the spinner up for 2.
    _results = found;
    _loading = false;
    _rebuildResults();
}

void NewChatScreen::toggle(const ChatContact& contact)
{
    const QString key = keyOf(contact);
    // An index equal to the size means not found. With two people chosen, 0 or 1 removes that one
    // and 2 appends the contact.
    const qsizetype at = std::find_if(_selected.cbegin(), _selected.cend(),
                                      [&](const ChatContact& c) { return keyOf(c) == key; }) -
                         _selected.cbegin();
    if (at < _selected.size())
        _selected.removeAt(at);
    else
        _selected.append(contact);
    _rebuild();
}

QCoro::Task<> NewChatScreen::start()
{
    // The second test stops a repeated call from creating another thread while the first is still
    // waiting.
    if (_selected.isEmpty() || _starting)
        co_return;
    _starting = true;
    // Replaces the start button with the spinner before the request goes out.
    _rebuild();
    QStringList ids;
    QStringList emails;
    // The two lists are not parallel: someone with both an id and an e-mail goes into both. One
    // person with both and one with only an id give two ids and one e-mail.
    for (const ChatContact& c : std::as_const(_selected)) {
        if (c.userId && !c.userId->isEmpty())
            ids.append(*c.userId);
        if (!c.email.isEmpty())
            emails.append(c.email);
    }
    // Stays unset for one person; a group whose name was left blank sends an empty string instead.
    std::optional<QString> title;
    if (isGroup())
        title = _groupName->text().trimmed();
    QPointer<NewChatScreen> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    const std::optional<ChatThread> thread = co_await repository->createThread(emails, title, ids);
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so a failure brings the start button back with the
    // selection intact.
    _starting = false;
    _rebuild();
    if (!thread) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not start the conversation."_s));
        co_return;
    }
    // Comes last because a listener may close the screen, as the one in choose does.
    Q_EMIT started(*thread);
}

void NewChatScreen::_rebuild()
{
    _page->setTitle(title());
    // The start button is rebuilt from its own click: it goes once its signal has returned.
    while (QLayoutItem* item = _actionRow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop; hiding takes the old widget off the screen until
            // then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!_selected.isEmpty()) {
        if (_starting) {
            auto* spinner = new ProgressSpinner(18);
            spinner->setObjectName(u"newChatStarting"_s);
            _actionRow->addWidget(spinner);
        } else {
            QPushButton* startButton = KitButton::text(L10n::t(u"Start"_s), nullptr);
            startButton->setObjectName(u"newChatStart"_s);
            QFont bold = startButton->font();
            bold.setBold(true);
            startButton->setFont(bold);
            connect(startButton, &QPushButton::clicked, this, [this] { spawn(start()); });
            _actionRow->addWidget(startButton);
        }
    }
    while (QLayoutItem* item = _chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ChatContact& c : std::as_const(_selected)) {
        QPushButton* chip = KitButton::outlined(nameOf(c), nullptr);
        chip->setObjectName(u"newChatChip"_s);
        chip->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
        // The remove mark after the name.
        chip->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        chip->setAccessibleName(L10n::f(u"Remove {0}"_s, {nameOf(c)}));
        const ChatContact contact = c;
        connect(chip, &QPushButton::clicked, this, [this, contact] { toggle(contact); });
        _chipRow->addWidget(chip);
    }
    // The stretch is a layout item without a widget; the loop above removes it too, so it is added
    // anew on each pass.
    _chipRow->addStretch(1);
    _chipStrip->setVisible(!_selected.isEmpty());
    // Hidden for one person, the name stays typed but is not sent.
    _nameRow->setVisible(isGroup());
    _rebuildResults();
}

void NewChatScreen::_rebuildResults()
{
    // Rows of the previous search stay built behind the spinner until an answer replaces them.
    if (_loading) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    if (_results.isEmpty()) {
        _stack->setCurrentIndex(1);
        return;
    }
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ChatContact& c : std::as_const(_results)) {
        // Compared by key, since a new search brings new contact objects for people already
        // chosen.
        const bool chosen = std::any_of(_selected.cbegin(), _selected.cend(),
                                        [&](const ChatContact& s) { return keyOf(s) == keyOf(c); });
        auto* row = new TapCard(TapCard::Look::row);
        row->setObjectName(u"newChatPerson"_s);
        row->setText(nameOf(c));
        row->setCheckable(true);
        // A click flips a checkable button by itself; the rebuild that follows sets the state from
        // _selected again, which is what counts.
        row->setChecked(chosen);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
        layout->setSpacing(Space::lg);
        ChatAvatarSpec spec{
            .initials = c.initials, .photoUrl = c.photoUrl, .online = c.isOnline, .radius = 20};
        layout->addWidget(new ChatAvatar(_scope, spec, row));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(Space::xxs);
        auto* name = new KitText(
            nameOf(c), TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; }, row);
        name->setMaxLines(1);
        lines->addWidget(name);
        // The e-mail stands in when there is no committee name.
        auto* sub = new KitText(
            c.primaryCommitteeName.isEmpty() ? c.email : c.primaryCommitteeName, TextStyle::label,
            [] { return KitPalette::current().muted; }, row);
        sub->setMaxLines(1);
        lines->addWidget(sub);
        layout->addLayout(lines, 1);
        // The cast gives both branches of the conditional a common pointer type.
        QWidget* mark = chosen ? static_cast<QWidget*>(new AppIconView(
                                     AppIcon::checkCircle, IconSize::toolbar,
                                     [] { return QColor::fromRgba(kChatAccent); }, row))
                               : new EmptyCircle(row);
        mark->setObjectName(chosen ? u"newChatChosen"_s : u"newChatNotChosen"_s);
        layout->addWidget(mark);
        // The handler keeps its own copy, as c refers into _results, which the next search
        // replaces.
        const ChatContact contact = c;
        connect(row, &QAbstractButton::clicked, this, [this, contact] {
            // Rebuilding deletes the row that was tapped: after its signal has returned.
            QMetaObject::invokeMethod(
                this, [this, contact] { toggle(contact); }, Qt::QueuedConnection);
        });
        _listLayout->addWidget(row);
    }
    // Takes the spare height, so a few rows stay at the top instead of spreading out.
    _listLayout->addStretch(1);
    _stack->setCurrentIndex(2);
}

} // namespace quorvel
