/*
 * Wraps a line edit with an icon laid over its start side and passes typing and the Return key on
 * to two optional callbacks. The line edit sits in a layout but the icon does not, so the icon is
 * placed by hand whenever the field moves, resizes or changes direction. Text margins inside the
 * field keep the typed text clear of the icon.
 */
#include "core/widgets/app_search_field.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSearchHeight = 40;
constexpr double kSearchIconSize = 18;
// From the field's start edge to the icon, and from the icon to the text.
constexpr int kIconInset = 12;
constexpr int kSearchIconGap = 4;

// Tells an on-screen keyboard which action key to show.
class SearchLineEdit : public QLineEdit {
public:
    SearchLineEdit(bool submits, QWidget* parent) : QLineEdit(parent), _submits(submits) {}

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        // The key reads as a search only when a submit callback exists; otherwise it offers to
        // finish typing.
        if (query == Qt::ImEnterKeyType)
            return _submits ? Qt::EnterKeySearch : Qt::EnterKeyDone;
        return QLineEdit::inputMethodQuery(query);
    }

private:
    bool _submits;
};

} // namespace

// The submit callback is moved into its member before the line edit is created, and the member is
// what gets tested there. It therefore has to be declared ahead of the field, as members are
// initialised in order of declaration.
AppSearchField::AppSearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                               std::function<void(const QString&)> onSubmitted, QMargins insets,
                               QWidget* parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
    , _onSubmitted(std::move(onSubmitted))
    , _insets(insets)
    , _field(new SearchLineEdit(bool(_onSubmitted), this))
    , _icon(new AppIconView(
          AppIcon::search, kSearchIconSize, [] { return KitPalette::current().muted; }, this))
{
    KitAccessibility::install();
    _field->setObjectName(u"searchField"_s);
    setHint(hint);
    // The placeholder is gone once something is typed; the name stays.
    _field->setClearButtonEnabled(false);
    _field->setFixedHeight(kSearchHeight);
    // The icon lies over the field rather than in it, so that it stays out of the field's accessible
    // children; clicks go through it to the field.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _field->installEventFilter(this);
    _applyTextMargins();
    // This signal reports edits by the user only; text set from code does not reach the callback.
    connect(_field, &QLineEdit::textEdited, this, &AppSearchField::_edited);
    connect(_field, &QLineEdit::returnPressed, this, &AppSearchField::_submitted);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(visualMargins(_insets, layoutDirection()));
    layout->addWidget(_field);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppSearchField::_edited(const QString& text)
{
    if (_onChanged)
        _onChanged(text);
}

void AppSearchField::_submitted()
{
    if (_onSubmitted)
        _onSubmitted(_field->text());
}

void AppSearchField::_applyTextMargins()
{
    // 18 for the icon plus 4 for the gap reserves 22 on the start side. Text margins are physical,
    // so the side is chosen by direction.
    const int room = int(kSearchIconSize) + kSearchIconGap;
    _field->setTextMargins(isRightToLeft() ? 0 : room, 0, isRightToLeft() ? room : 0, 0);
}

void AppSearchField::_placeIcon()
{
    const QRect field = _field->geometry();
    const int side = _icon->width();
    // QRect::right() is the last column inside the rectangle, hence the + 1. In a field 200 wide
    // at x 0 the icon goes to 200 - 12 - 18 = 170 right to left, and to 12 left to right.
    const int x = isRightToLeft() ? field.right() + 1 - kIconInset - side : field.left() + kIconInset;
    _icon->move(x, field.top() + (field.height() - _icon->height()) / 2);
    _icon->raise();
}

bool AppSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed, not consumed, so the field still handles it.
    if (watched == _field && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _placeIcon();
    return QWidget::eventFilter(watched, event);
}

void AppSearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        layout()->setContentsMargins(visualMargins(_insets, layoutDirection()));
        _applyTextMargins();
        // With equal insets on both sides the field's geometry does not change, so no move or
        // resize event would bring the icon across.
        _placeIcon();
    }
}

void AppSearchField::setHint(const QString& hint)
{
    _field->setPlaceholderText(hint);
    _field->setAccessibleName(hint);
}

} // namespace quorvel
