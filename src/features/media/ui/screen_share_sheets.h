#pragma once

#include "features/media/screen_share_info.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace quorvel {

class DesktopSources;
struct DesktopSourceInfo;
class KitText;
class ProgressSpinner;

// The audience sheet's content: everyone, or only the ticked people; "Share" gives the choice.
class ScreenShareStartSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.8;

    explicit ScreenShareStartSheet(QList<ScreenShareCandidate> candidates, QWidget* parent = nullptr);

    bool selectedScope() const { return _selected; }
    QStringList ticked() const { return _ticked; }
    QPushButton* shareButton() const { return _share; }
    QPushButton* cancelButton() const { return _cancel; }
    QAbstractButton* everyoneRow() const { return _everyone; }
    QAbstractButton* selectedRow() const { return _selectedRow; }
    ScreenShareChoice choice() const;

Q_SIGNALS:
    void chosen(const quorvel::ScreenShareChoice& choice);
    void cancelled();

private:
    void _choose(bool selected);
    void _tick(const QString& email, bool on);
    void _update();

    QList<ScreenShareCandidate> _candidates;
    bool _selected = false;
    QStringList _ticked;
    QAbstractButton* _everyone;
    QAbstractButton* _selectedRow;
    QWidget* _people;
    QPushButton* _cancel;
    QPushButton* _share;
};

// Opens the audience sheet over `context`'s window; none when it is dismissed or cancelled.
QCoro::Task<std::optional<ScreenShareChoice>>
showScreenShareStartSheet(QWidget* context, QList<ScreenShareCandidate> candidates);

// The screen and window picker: cards with thumbnails under "Screens" and "Windows", refreshed every two
// seconds while it is open.
class ScreenSourcePicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kMaxHeight = 560;
    static constexpr int kGap = 12;
    static constexpr std::chrono::milliseconds kRefreshInterval{2000};
    static inline const QSize kThumbnailSize{320, 180};

    ScreenSourcePicker(std::shared_ptr<DesktopSources> sources, QWidget* parent = nullptr);

    std::optional<QString> chosenId() const { return _chosen; }
    // The cards shown, in order, by section.
    QStringList shownIds(const QString& section) const;
    QWidget* cardFor(const QString& id) const { return _cards.value(id); }
    bool isLoading() const { return _loading; }
    QTimer* refreshTimer() const { return _timer; }

private:
    QCoro::Task<> _load();
    void _finishLoading();
    bool _isOwnWindow(const QString& id) const;
    void _put(const DesktopSourceInfo& source);
    void _remove(const QString& id);
    void _layOut();
    void _choose(const QString& id);

    std::shared_ptr<DesktopSources> _sources;
    QList<QString> _order;
    QHash<QString, QWidget*> _cards;
    QHash<QString, int> _kinds;
    QTimer* _timer;
    bool _loading = true;
    std::optional<QString> _chosen;
    ProgressSpinner* _spinner;
    QWidget* _body;
    QVBoxLayout* _column;
};

// Opens the picker over `context`; the chosen source's id, or none when cancelled.
QCoro::Task<std::optional<QString>> showScreenSourcePicker(QWidget* context,
                                                           std::shared_ptr<DesktopSources> sources);

} // namespace quorvel
