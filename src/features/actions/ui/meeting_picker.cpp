/*
 * Lists meetings in a picker sheet under a heading with a close button. Each search text is run
 * through searchMeetings and the rows are rebuilt from its answer. A click on a row emits chosen
 * and ends choose() with that meeting, while the close button dismisses the sheet without one.
 */
#include "features/actions/ui/meeting_picker.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/actions/meeting_choice.h"
#include "features/actions/ui/picker_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingPicker::MeetingPicker(QList<MeetingInvitation> meetings, QWidget* parent)
    : SearchPicker(L10n::t(u"Search meetings"_s), parent)
    , _meetings(std::move(meetings))
{
    setObjectName(u"meetingPicker"_s);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(Space::xxl, 0, Space::lg, Space::xs);
    heading->addWidget(new KitText(L10n::t(u"Choose a meeting"_s), TextStyle::titleBold,
                                   [] { return KitPalette::current().title; }),
                       1);
    auto* close = new KitIconButton;
    close->setObjectName(u"meetingPickerClose"_s);
    close->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
    close->setAccessibleName(L10n::t(u"Close"_s));
    connect(close, &QAbstractButton::clicked, this, &MeetingPicker::closeRequested);
    _close = close;
    heading->addWidget(close);
    // The base constructor has already put the search field and the list into the column, so index
    // 0 places the heading above both.
    column()->insertLayout(0, heading);
    // Needs _meetings in place, since it builds the first rows at once.
    start();
}

void MeetingPicker::showRows(const QString& search)
{
    clearRows();
    const QList<MeetingInvitation> shown = searchMeetings(_meetings, search);
    // Reset on each pass, so that emptyText() does not keep an old text once rows are shown again.
    _empty.clear();
    if (shown.isEmpty()) {
        // Tells a list that had no meetings from the start apart from one that the search has
        // emptied.
        _empty = _meetings.isEmpty() ? L10n::t(u"No meetings available."_s)
                                     : L10n::t(u"No meetings match your search."_s);
        addRow(pickerEmptyText(_empty));
    }
    for (const MeetingInvitation& meeting : shown) {
        auto* row = new PickerRow(AppIcon::eventNote, meeting.meetingTitle, meeting.committeeName);
        row->setObjectName(u"meetingChoice_"_s + meeting.meetingId);
        connect(row, &QAbstractButton::clicked, this, [this, meeting] { emit chosen(meeting); });
        addRow(row);
    }
}

QCoro::Task<std::optional<MeetingInvitation>> MeetingPicker::choose(QWidget* context,
                                                                    QList<MeetingInvitation> meetings)
{
    auto* picker = new MeetingPicker(std::move(meetings));
    // Dismissing emits no chosen, so the result in pickInSheet stays unset and choose() gives
    // none. The sheet is looked up at the click because it is opened only later, in pickInSheet.
    connect(picker, &MeetingPicker::closeRequested, picker, [picker] {
        if (KitModalSheet* sheet = KitModalSheet::of(picker))
            sheet->dismiss();
    });
    const KitSheetHeight height;
    co_return co_await pickInSheet<MeetingInvitation>(context, picker, height);
}

} // namespace quorvel
