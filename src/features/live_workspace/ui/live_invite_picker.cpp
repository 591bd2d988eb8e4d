/*
 * Shows a modal sheet for choosing someone to invite, either from a searchable list of users or by
 * typing a name and an email, and returns the choice. The sheet opens at once with a spinner while
 * a separate coroutine loads the users; its answer and every edit of the search text rebuild the
 * rows through the same function. Both ways of choosing end in one handler, which stores the
 * invitee in the shared state and dismisses the sheet. Closing the sheet resumes the caller, with
 * an empty result if nothing was chosen.
 */
#include "features/live_workspace/ui/live_invite_picker.h"
#include "features/live_workspace/ui/live_list_drop.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_repository.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A round avatar with one initial.
class InviteeInitial : public QWidget {
public:
    // The letter may be empty, for a user with neither name nor email; the disc is then drawn
    // blank.
    InviteeInitial(QString letter, QWidget* parent) : QWidget(parent), _letter(std::move(letter))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(KitPalette::current().primary, 0.16));
        p.drawEllipse(rect());
        p.setPen(KitPalette::current().primary);
        QFont f = font();
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, _letter);
    }

private:
    QString _letter;
};

// The sheet's state: the users once asked for, the query and the fields.
struct InvitePickerState {
    // No value means the users are still being loaded and shows the spinner. An empty list means
    // the loading is over and there is nobody to show.
    std::optional<QList<ActionAssignee>> users;
    // Kept trimmed and in lower case, so the filter has to lower only the names and emails.
    QString query;
    std::optional<LiveInvitee> picked;
};

} // namespace

QCoro::Task<std::optional<LiveInvitee>> pickInvitee(ProviderScope& scope, QWidget* context)
{
    // Shared by the row handlers, the search field, the loading coroutine and this one, which end
    // in no fixed order; the last of them to go frees it.
    auto state = std::make_shared<InvitePickerState>();
    auto* content = new QWidget;
    content->setObjectName(u"liveInviteSheet"_s);
    auto* column = new QVBoxLayout(content);
    auto* heading = new KitText(L10n::t(u"Invite participant"_s), {.pixelSize = 17, .weight = QFont::Bold},
                                &KitPalette::currentTitle, content);
    heading->setHeading(true);
    column->addWidget(heading);

    auto* scroll = new KitScrollArea(content);
    scroll->setObjectName(u"liveInviteUsers"_s);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    scroll->setContent(list);

    // A blank email is ignored and the sheet stays open, so every invitee returned has an email.
    // The name may be empty; it is trimmed, so " Ana " becomes "Ana".
    const auto pick = [state, content](const QString& email, const QString& name) {
        const QString trimmed = email.trimmed();
        if (trimmed.isEmpty())
            return;
        state->picked = LiveInvitee{trimmed, name.trimmed()};
        if (KitModalSheet* sheet = KitModalSheet::of(content))
            sheet->dismiss();
    };
    // Clears and rebuilds all rows. The old widgets are dropped later rather than deleted on the
    // spot, and each layout item is deleted here because takeAt() gives it up; the stretch at the
    // end is an item without a widget.
    const auto fill = [state, list, rows, pick] {
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (QWidget* w = item->widget())
                dropLater(w);
            delete item;
        }
        // Typing while the users load just draws the spinner again; the query is kept and applies
        // as soon as they arrive.
        if (!state->users) {
            auto* spinner = new ProgressSpinner(28, list);
            spinner->setAccessibleName(L10n::t(u"Loading"_s));
            rows->addWidget(spinner, 0, Qt::AlignHCenter);
            return;
        }
        for (const ActionAssignee& u : *state->users) {
            // A match anywhere in the name or the email is enough: "an" keeps both Ana and Ivan.
            // An empty query keeps everyone.
            if (!state->query.isEmpty() && !u.name.toLower().contains(state->query) &&
                !u.email.toLower().contains(state->query))
                continue;
            const QString title = u.name.isEmpty() ? u.email : u.name;
            auto* row = new QPushButton(list);
            row->setObjectName(u"liveInviteUser"_s);
            row->setFlat(true);
            row->setProperty(AppThemeData::kRole, u"textButton"_s);
            row->setAccessibleName(title);
            row->setAccessibleDescription(u.email);
            row->setMinimumHeight(52);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            const QString source = u.name.isEmpty() ? u.email : u.name;
            line->addWidget(new InviteeInitial(source.left(1).toUpper(), row));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* name = new KitText(title, {.pixelSize = 15}, &KitPalette::currentTitle, row);
            // The labels lie on top of the button; letting the mouse through makes a press on the
            // text count as a press on the row.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(name);
            if (!u.email.isEmpty()) {
                auto* mail = new KitText(u.email, {.pixelSize = 12}, &KitPalette::mutedText, row);
                mail->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(mail);
            }
            line->addLayout(texts, 1);
            // The user is copied into the handler, so the row does not depend on the list in the
            // state staying as it is.
            QObject::connect(row, &QPushButton::clicked, row, [pick, u] { pick(u.email, u.name); });
            rows->addWidget(row);
        }
        rows->addStretch();
    };
    auto* search = new AppSearchField(
        L10n::t(u"Search people"_s),
        [state, fill](const QString& text) {
            state->query = text.trimmed().toLower();
            fill();
        },
        {}, {0, 4, 0, 0}, content);
    search->setObjectName(u"liveInviteSearch"_s);
    column->addWidget(search);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* byMail = new KitText(L10n::t(u"Or invite by email"_s), {.pixelSize = 14, .weight = QFont::Bold},
                               &KitPalette::currentTitle, content);
    byMail->setHeading(true);
    column->addWidget(byMail);
    QLineEdit* name = kitLineEdit(u"liveInviteName"_s, L10n::t(u"Name"_s), Qt::ImhNone, content);
    column->addWidget(name);
    QLineEdit* email =
        kitLineEdit(u"liveInviteEmail"_s, L10n::t(u"Email"_s), Qt::ImhEmailCharactersOnly, content);
    column->addWidget(email);
    // Enter in the email field does the same as the button below, and both read the fields at that
    // moment.
    QObject::connect(email, &QLineEdit::returnPressed, content,
                     [pick, name, email] { pick(email->text(), name->text()); });
    auto* invite = KitButton::filled(L10n::t(u"Invite"_s), content, AppGlyph::add);
    invite->setObjectName(u"liveInviteSubmit"_s);
    QObject::connect(invite, &QPushButton::clicked, content,
                     [pick, name, email] { pick(email->text(), name->text()); });
    column->addWidget(invite);
    // Draws the spinner before the sheet opens, as the users have not been asked for yet.
    fill();

    QPointer<KitModalSheet> modal =
        KitModalSheet::open(context, content, KitSheetHeight::draggable(0.7, 0.5, 0.95));
    // The users are asked for once, while the sheet is open.
    spawn([](std::shared_ptr<ActionsRepository> actions, std::shared_ptr<InvitePickerState> state,
             QPointer<QWidget> content, std::function<void()> fill) -> QCoro::Task<> {
        // This lambda captures nothing and gets all it needs as parameters. They are copied into
        // the coroutine's frame, while captures would vanish with the temporary lambda at the end
        // of the statement.
        QList<ActionAssignee> users;
        try {
            // A failed request leaves the list empty: the spinner goes, no rows appear, and
            // inviting by email still works.
            users = co_await actions->activeUsers();
        } catch (...) {
        }
        // The sheet may be closed before the users arrive. fill() holds plain pointers to the list
        // and its layout, which go with the content, so it must not run after that.
        if (!content)
            co_return;
        state->users = users;
        fill();
    }(scope.read(actionsRepositoryProvider), state, content, fill));
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    // Read from the shared state, not from the sheet, whose widgets may already be gone by now.
    co_return state->picked;
}

} // namespace quorvel
