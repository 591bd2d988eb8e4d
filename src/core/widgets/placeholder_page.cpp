/*
 * Builds a page from a title, a note and an optional button, and a second, simpler body that holds
 * a note alone. Both centre their content down the page with stretches and across it through the
 * same helper, up to the same maximum width. The page keeps the English title and action label as
 * lookup keys, and its language watch translates them again on a change. The note is set once and
 * is not looked up.
 */
#include "core/widgets/placeholder_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPlaceholderMaxWidth = 420;

// `content` in the middle of the row, as wide as the row allows up to its maximum width. (A widget
// placed with an alignment gets its preferred width, which cuts wrapped text.)
QHBoxLayout* centred(QWidget* content)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretches share the row 1 : 100 : 1, so a row 204 wide gives the content about 200. In a
    // row 1020 wide its share would be 1000; the maximum of 420 caps it, and the other 600 go half
    // to each side.
    row->addWidget(content, 100);
    row->addStretch(1);
    return row;
}

} // namespace

PlaceholderPage::PlaceholderPage(ProviderScope& scope, QString englishTitle, QString note,
                                 std::optional<Action> action, QWidget* parent)
    : QWidget(parent)
    , _englishTitle(std::move(englishTitle))
    , _action(std::move(action))
{
    setObjectName(u"placeholderPage"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QWidget(this);
    column->setMaximumWidth(kPlaceholderMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    _title = new KitText(
        QString(), {.pixelSize = 22, .weight = QFont::Bold}, [] { return KitPalette::current().title; },
        column);
    _title->setObjectName(u"placeholderTitle"_s);
    _title->setAlignment(Qt::AlignHCenter);
    _note = new KitText(
        note, {.pixelSize = 14}, [] { return KitPalette::mutedText(); }, column);
    _note->setObjectName(u"placeholderNote"_s);
    // The note stays English in both languages, so it reads left to right in both.
    _note->setLayoutDirection(Qt::LeftToRight);
    _note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(_title);
    layout->addWidget(_note);
    if (_action) {
        _button = new QPushButton(column);
        _button->setObjectName(u"placeholderAction"_s);
        // The lambda reads the stored action at the click, so the callback lives as long as the
        // page does.
        connect(_button, &QPushButton::clicked, this, [this] { _action->run(); });
        layout->addSpacing(8);
        layout->addWidget(_button);
    }

    auto* page = new QVBoxLayout(this);
    page->addStretch(1);
    page->addLayout(centred(column));
    page->addStretch(1);

    // The title and the button start without text and get it in _retranslate alone, so every
    // widget it touches has to exist before this watch is set up.
    scope.watch(this, localeControllerProvider, [this](AppLanguage) { _retranslate(); });
}

// The body is returned without a parent, so the caller has to place or delete it.
QWidget* placeholderNote(const QString& note)
{
    auto* body = new QWidget;
    body->setProperty(AppThemeData::kRole, u"page"_s);
    body->setAttribute(Qt::WA_StyledBackground);
    auto* text = new KitText(
        note, {.pixelSize = 14}, [] { return KitPalette::mutedText(); }, body);
    text->setObjectName(u"placeholderNote"_s);
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(kPlaceholderMaxWidth);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addLayout(centred(text));
    layout->addStretch(1);
    return body;
}

QString PlaceholderPage::title() const
{
    return _title->text();
}

QString PlaceholderPage::note() const
{
    return _note->text();
}

void PlaceholderPage::_retranslate()
{
    _title->setText(L10n::t(_englishTitle));
    // A page made without an action has no button, and then _action is empty too and must not be
    // read.
    if (_button)
        _button->setText(L10n::t(_action->englishLabel));
}

} // namespace quorvel
