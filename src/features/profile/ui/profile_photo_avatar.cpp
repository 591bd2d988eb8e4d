/*
 * Lets the member change or remove the profile photo and keeps the avatar in step with the server.
 * A click opens a sheet whose rows start pickAndUpload or remove as detached tasks; both wrap
 * their request in a Work and pass it to _change, which guards it with the busy flag, reports the
 * result and invalidates the photo address. The watch set up in the constructor then brings the
 * new address to the avatar. The widget can be destroyed during any wait, so after one the code
 * checks a QPointer before it touches members again.
 */
#include "features/profile/ui/profile_photo_avatar.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kProfilePhotoAvatarBadge = 24;

// One row of the photo sheet: an icon and its label; a tap closes the sheet and runs `action`.
TapCard* sheetRow(const QString& objectName, AppIcon::Glyph glyph, const QString& label, bool danger,
                  QWidget* parent)
{
    // Builds the look and the label; the click is connected by _openSheet, which knows the sheet
    // and the action.
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    row->setText(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xxl, Space::lgPlus, Space::xxl, Space::lgPlus);
    layout->setSpacing(Space::xl);
    // `danger` is captured by value because the icon and the text keep this function after
    // sheetRow has returned.
    const auto tone = [danger] {
        return danger ? QColor::fromRgba(KitPalette::kRed) : KitPalette::current().title;
    };
    layout->addWidget(new AppIconView(glyph, IconSize::toolbar, tone, row));
    layout->addWidget(new KitText(label, TextStyle::bodyLarge, tone, row), 1);
    return row;
}

// The upload as a task of its own, which keeps its repository, bytes and name in its frame.
QCoro::Task<> upload(std::shared_ptr<ProfileRepository> repository, QByteArray bytes, QString name)
{
    const QString url = co_await repository->uploadPhoto(bytes, name);
    Q_UNUSED(url) // the address is read again with the rest of the profile
}

} // namespace

ProfilePhotoAvatar::ProfilePhotoAvatar(ProviderScope& scope, const QString& displayName, QWidget* parent)
    : QAbstractButton(parent)
    , _scope(scope)
{
    setObjectName(u"profilePhotoAvatar"_s);
    setAccessibleName(L10n::t(u"Change profile photo"_s));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    _avatar = new UserAvatar(scope, userPhotoBytesProvider, QString(), displayName, kRadius, {}, this);
    _avatar->move(0, 0);
    // Lets the mouse through to the button underneath; otherwise a press on the photo would land
    // on the child.
    _avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    // With a radius of 32 this is 64 - 24 + 2 = 42, so the badge covers 42 to 66 and ends at the
    // edge of the 66-pixel widget from sizeHint(). In right-to-left layouts it sits at x = 0
    // instead.
    const int badgeAt = int(2 * kRadius) - kProfilePhotoAvatarBadge + 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _camera = new AppIconView(
        AppIcon::camera, IconSize::tiny, [] { return KitPalette::current().onPrimary; }, this);
    _camera->setObjectName(u"profilePhotoCamera"_s);
    _camera->setFixedSize(kProfilePhotoAvatarBadge, kProfilePhotoAvatarBadge);
    _camera->move(rtl ? 0 : badgeAt, badgeAt);
    _camera->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ring is 24 - 6 = 18 and is moved 3 pixels inwards, which centres it on the badge's disc.
    // paintEvent reverses the same 3 pixels, so these numbers belong together.
    _spinner = new ProgressSpinner(kProfilePhotoAvatarBadge - 6, this);
    _spinner->setObjectName(u"profilePhotoProgress"_s);
    _spinner->setColor([] { return KitPalette::current().onPrimary; });
    _spinner->move((rtl ? 0 : badgeAt) + 3, badgeAt + 3);
    _spinner->hide();

    scope.watch(this, myPhotoUrlProvider, [this](const AsyncValue<QString>& url) {
        // Before it is loaded and when it failed there is no photo.
        _photoUrl = url.hasValue() && !url.error() ? url.value() : QString();
        _avatar->setPhotoUrl(_photoUrl);
    });
    connect(this, &QAbstractButton::clicked, this, &ProfilePhotoAvatar::_openSheet);
}

QSize ProfilePhotoAvatar::sizeHint() const
{
    const int side = int(2 * kRadius) + 2;
    return {side, side};
}

void ProfilePhotoAvatar::paintEvent(QPaintEvent*)
{
    // The badge's disc; the avatar, the icon and the ring are children.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc follows whichever child is showing. The ring's geometry is grown by 3 on each side
    // to get back the badge's 24 pixels, so the disc does not jump when the busy state changes.
    const QWidget* badge = _busy ? static_cast<QWidget*>(_spinner) : _camera;
    const QRect area = _busy ? badge->geometry().adjusted(-3, -3, 3, 3) : badge->geometry();
    p.setPen(QPen(KitPalette::theme().cardBackground, 2));
    p.setBrush(KitPalette::current().primary);
    // Drawn one pixel inside because the pen is two wide and centred on the path; the outline then
    // stays within the area.
    p.drawEllipse(QRectF(area).adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(KitPalette::tint(KitPalette::current().primary, 0.45), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0, 0, 2 * kRadius, 2 * kRadius).adjusted(1, 1, -1, -1));
    }
}

// Flag, icon, ring and accessible description change together here, so _busy should not be set
// anywhere else.
void ProfilePhotoAvatar::_setBusy(bool busy)
{
    _busy = busy;
    _camera->setVisible(!busy);
    _spinner->setVisible(busy);
    setAccessibleDescription(busy ? L10n::t(u"Loading…"_s) : QString());
    update();
}

void ProfilePhotoAvatar::_openSheet()
{
    // The button stays enabled while a change runs, so clicks still arrive and are dropped here.
    if (_busy)
        return;
    auto* content = new QWidget;
    content->setObjectName(u"profilePhotoSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::md, 0, Space::lg);
    column->setSpacing(0);
    auto* handle = new QWidget(content);
    handle->setFixedSize(Size::sheetHandleWidth, Size::sheetHandleHeight);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(Space::md);
    // Opened before the rows are made because their connections need the sheet, both to dismiss it
    // and as the context that ends them with it.
    KitModalSheet* sheet = KitModalSheet::open(this, content);
    // The avatar may go while the sheet is open, so the row handlers hold a guarded pointer
    // instead of `this`.
    const QPointer<ProfilePhotoAvatar> self(this);
    TapCard* choose =
        sheetRow(u"photoSheetChoose"_s, AppIcon::image, L10n::t(u"Choose a photo"_s), false, content);
    connect(choose, &QAbstractButton::clicked, sheet, [sheet, self] {
        sheet->dismiss();
        if (self)
            spawn(self->pickAndUpload());
    });
    column->addWidget(choose);
    // Decided once, when the sheet opens; an address that arrives later does not add or take away
    // the row.
    if (hasPhoto()) {
        TapCard* remove = sheetRow(u"photoSheetRemove"_s, AppIcon::deleteOutline, L10n::t(u"Remove photo"_s),
                                   true, content);
        connect(remove, &QAbstractButton::clicked, sheet, [sheet, self] {
            sheet->dismiss();
            if (self)
                spawn(self->remove());
        });
        column->addWidget(remove);
    }
    TapCard* cancel = sheetRow(u"photoSheetCancel"_s, AppIcon::close, L10n::t(u"Cancel"_s), false, content);
    connect(cancel, &QAbstractButton::clicked, sheet, &KitModalSheet::dismiss);
    column->addWidget(cancel);
}

QCoro::Task<> ProfilePhotoAvatar::pickAndUpload()
{
    if (_busy)
        co_return;
    // Taken before the first wait; afterwards `this` may be gone, and only the guarded pointer can
    // tell.
    const QPointer<ProfilePhotoAvatar> self(this);
    const std::shared_ptr<ImagePicker> picker = _scope.read(imagePickerProvider);
    std::optional<PickedFile> picked;
    try {
        // Every exception from the picker, not just ImagePickerUnavailable, ends in the same
        // message. Cancelling is no exception: it gives no file and ends quietly below.
        picked = co_await picker->pickImage(this);
    } catch (...) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not open the image picker."_s));
        co_return;
    }
    if (!picked)
        co_return;
    // Unreadable and empty files are treated alike. The message needs no member of the avatar,
    // which is why it may come before the check of `self`.
    if (!picked->bytes || picked->bytes->isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not read the selected image."_s));
        co_return;
    }
    // Must stand before the next line, which reads _scope through `this`.
    if (!self)
        co_return;
    const std::shared_ptr<ProfileRepository> repository = _scope.read(profileRepositoryProvider);
    const QByteArray bytes = *picked->bytes;
    const QString name = picked->name;
    // The captures are copies, and the shared pointer keeps the repository alive, so an upload
    // under way does not depend on the avatar.
    const Work work = [repository, bytes, name] { return upload(repository, bytes, name); };
    const QString done = L10n::t(u"Profile photo updated."_s);
    const QString failed = L10n::t(u"Could not update your photo. Please try again."_s);
    co_await _change(work, done, failed);
}

QCoro::Task<> ProfilePhotoAvatar::remove()
{
    // Does not test _busy itself; _change does so before the request is started.
    const std::shared_ptr<ProfileRepository> repository = _scope.read(profileRepositoryProvider);
    const Work work = [repository] { return repository->deletePhoto(); };
    const QString done = L10n::t(u"Profile photo removed."_s);
    const QString failed = L10n::t(u"Could not remove your photo."_s);
    co_await _change(work, done, failed);
}

QCoro::Task<> ProfilePhotoAvatar::_change(Work work, QString done, QString failed)
{
    // Tested again because _busy is not set while the picker is open: another change may have
    // started in the meantime, and then this one is dropped without a message.
    if (_busy)
        co_return;
    const QPointer<ProfilePhotoAvatar> self(this);
    // No wait lies between the test and this line, so two changes on the GUI thread cannot both
    // get past it.
    _setBusy(true);
    bool changed = false;
    try {
        // The call itself is inside the try as well, so an exception thrown before the task exists
        // is handled like a failed request.
        co_await work();
        changed = true;
    } catch (...) {
        // Whatever went wrong, the previous photo stays; the message says so.
    }
    // `done` and `failed` live in the coroutine's frame, so the message appears even when the
    // avatar is gone.
    rootScaffoldMessengerKey.showMessage(changed ? done : failed);
    // An avatar that went meanwhile may have taken its scope with it; nobody shows the photo then.
    if (!self)
        co_return;
    // After a failure the address stays valid and the photo is not fetched again.
    if (changed)
        _scope.invalidate(myPhotoUrlProvider);
    // Reached after success and failure alike, since the catch above swallows the exception;
    // otherwise the avatar would ignore taps for good.
    _setBusy(false);
}

} // namespace quorvel
