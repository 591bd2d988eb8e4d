#pragma once

#include <QAbstractButton>
#include <QCoroTask>

#include <functional>

namespace quorvel {

class ProviderScope;
class ProgressSpinner;
class UserAvatar;
class AppIconView;

// The signed-in user's photo on the profile page: a tap opens the photo sheet (choose a new photo,
// remove it, cancel). While an upload or a removal runs it shows a progress ring and ignores taps.
class ProfilePhotoAvatar : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kRadius = 32;

    ProfilePhotoAvatar(ProviderScope& scope, const QString& displayName, QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }
    // Whether the user has a photo: the loaded address is not blank.
    bool hasPhoto() const { return !_photoUrl.trimmed().isEmpty(); }
    UserAvatar* avatar() const { return _avatar; }

    // The sheet's actions.
    QCoro::Task<> pickAndUpload();
    QCoro::Task<> remove();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _openSheet();
    void _setBusy(bool busy);
    // Runs an upload or a removal with the busy flag set, then tells how it went; the address is
    // fetched again after a change.
    // Its arguments are named values of the caller: g++ 12 mishandles temporaries in the arguments
    // of an awaited call.
    using Work = std::function<QCoro::Task<>()>;
    QCoro::Task<> _change(Work work, QString done, QString failed);

    ProviderScope& _scope;
    QString _photoUrl;
    UserAvatar* _avatar;
    AppIconView* _camera;
    ProgressSpinner* _spinner;
    bool _busy = false;
};

} // namespace quorvel
