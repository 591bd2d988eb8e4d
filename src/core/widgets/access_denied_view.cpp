#include "core/widgets/access_denied_view.h"

#include "core/widgets/app_mark.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kDeniedMargin = 24;
constexpr int kDeniedMaxWidth = 420;
constexpr int kMarkHeight = 56;
constexpr int kBadgeSize = 84;
constexpr double kBadgeRadius = 20;
constexpr double kLockSize = 38;

// The pale rounded square with the lock.
class LockBadge : public QWidget {
public:
    explicit LockBadge(QWidget* parent) : QWidget(parent) { setFixedSize(kBadgeSize, kBadgeSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const KitPalette& palette = KitPalette::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.dangerOutline, 1));
        painter.setBrush(palette.dangerContainer);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeRadius, kBadgeRadius);
        const double inset = (kBadgeSize - kLockSize) / 2;
        AppIcon::paint(painter, QRectF(inset, inset, kLockSize, kLockSize), AppIcon::lock, palette.danger);
    }
};

} // namespace

AccessDeniedView::AccessDeniedView(std::optional<QString> message, QWidget* parent)
    : QWidget(parent)
    , _shownMessage(message.value_or(QString()).trimmed())
{
    setObjectName(u"accessDeniedView"_s);
    // Centred both ways: the column's stretch above and below shares the height left over.
    auto* holder = new CenteredColumn(kDeniedMaxWidth,
                                      QMargins(kDeniedMargin, kDeniedMargin, kDeniedMargin, kDeniedMargin));
    QWidget* column = holder->host();
    QVBoxLayout* items = holder->column();
    items->addStretch(1);

    // The application's icon; the building stands in when the image cannot be loaded.
    auto* mark = new AppMark(kMarkHeight, AppIcon::bank, column);
    items->addWidget(mark, 0, Qt::AlignHCenter);
    items->addSpacing(24);
    items->addWidget(new LockBadge(column), 0, Qt::AlignHCenter);
    items->addSpacing(20);

    auto* title = new KitText(
        L10n::t(u"Access denied"_s), {.pixelSize = 22, .weight = QFont::ExtraBold},
        [] { return KitPalette::current().title; }, column);
    title->setObjectName(u"accessDeniedTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    items->addWidget(title);
    items->addSpacing(10);

    auto* explanation = new KitText(
        L10n::t(
            u"You don’t have permission to view this or perform this action. Your access depends on the role "
            "assigned to you — an administrator or the meeting organiser can grant it."_s),
        {.pixelSize = 14}, [] { return KitPalette::mutedText(); }, column);
    explanation->setAlignment(Qt::AlignHCenter);
    items->addWidget(explanation);

    if (!_shownMessage.isEmpty()) {
        items->addSpacing(12);
        // The server's own words, not looked up in the text tables.
        auto* server = new KitText(
            _shownMessage, {.pixelSize = 13.5, .weight = QFont::DemiBold},
            [] { return KitPalette::theme().scheme.onSurface; }, column);
        server->setObjectName(u"accessDeniedMessage"_s);
        server->setAlignment(Qt::AlignHCenter);
        items->addWidget(server);
    }
    items->addSpacing(24);
    QPushButton* back = KitButton::filled(L10n::t(u"Back"_s), column);
    back->setObjectName(u"accessDeniedBack"_s);
    connect(back, &QPushButton::clicked, this, &AccessDeniedView::_goBack);
    items->addWidget(back);
    items->addStretch(1);
    _back = back;

    auto* scroll = new KitScrollArea(this);
    scroll->setContent(holder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void AccessDeniedView::_goBack()
{
    PageNavigator::maybePop(this);
}

AccessDeniedView* AccessDeniedView::replaceIn(QWidget* holder, std::optional<QString> message)
{
    QLayout* layout = holder->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* view = new AccessDeniedView(std::move(message), holder);
    layout->addWidget(view);
    return view;
}

} // namespace quorvel
