#include "core/widgets/app_search_field.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kHeight = 40;

// Tells an on-screen keyboard which action key to show.
class SearchLineEdit : public QLineEdit {
public:
    SearchLineEdit(bool submits, QWidget* parent) : QLineEdit(parent), _submits(submits) {}

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnterKeyType)
            return _submits ? Qt::EnterKeySearch : Qt::EnterKeyDone;
        return QLineEdit::inputMethodQuery(query);
    }

private:
    bool _submits;
};

} // namespace

AppSearchField::AppSearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                               std::function<void(const QString&)> onSubmitted, QMargins insets,
                               QWidget* parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged))
    , _onSubmitted(std::move(onSubmitted))
    , _insets(insets)
    , _field(new SearchLineEdit(bool(_onSubmitted), this))
{
    _field->setObjectName(u"searchField"_s);
    _field->setPlaceholderText(hint);
    _field->setClearButtonEnabled(false);
    _field->setFixedHeight(kHeight);
    _field->addAction(AppIcon::icon(AppIcon::search, [] { return KitPalette::current().muted; }),
                      QLineEdit::LeadingPosition);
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

void AppSearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        layout()->setContentsMargins(visualMargins(_insets, layoutDirection()));
}

} // namespace quorvel
