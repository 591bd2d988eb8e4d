/*
 * Switches between a spinner, an empty-thread line and the message view according to what the
 * model holds. The constructor wires the model, the photo cache and the delegate together;
 * afterwards refresh() picks the page.
 */
#include "features/messaging/ui/chat_message_list.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/ui/chat_photo_cache.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The layout takes ownership of the text, and equal stretches above and below keep it in the
// vertical middle.
QWidget* centredText(KitText* text)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

} // namespace

ChatMessageList::ChatMessageList(ProviderScope& scope, MessageDelegate::Sources sources, QWidget* parent)
    : QStackedWidget(parent)
    , _model(new MessageListModel(this))
    , _photos(new ChatPhotoCache(scope, this))
    , _view(new MessageView)
{
    _view->setAccessibleName(L10n::t(u"Messages"_s));
    _view->setMessages(_model);
    // These replace whatever photo and picture sources the caller passed, and must be set before
    // `sources` is moved into the delegate.
    sources.photo = [this](const QString& url) { return _photos->photo(url); };
    sources.picture = [this](const QString& url) { return _photos->picture(url); };
    _view->setItemDelegate(new MessageDelegate(_view, std::move(sources)));
    connect(_photos, &ChatPhotoCache::changed, _view, &MessageView::relayout);

    _spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(_spinnerPage);
    spinnerLayout->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    _spinnerPage->setObjectName(u"conversationLoading"_s);
    auto* empty = new KitText(L10n::t(u"No messages yet. Say hello!"_s), TextStyle::bodyLarge,
                              [] { return KitPalette::current().muted; });
    empty->setObjectName(u"conversationEmpty"_s);
    empty->setAlignment(Qt::AlignHCenter);
    _emptyPage = centredText(empty);
    // The stack takes ownership of the pages and shows the first one added, so the spinner is up
    // before any call to refresh().
    addWidget(_spinnerPage);
    addWidget(_emptyPage);
    addWidget(_view);
}

void ChatMessageList::showLoaded(const QList<ChatMessage>& messages)
{
    _model->load(messages);
    // Must be cleared before refresh(), or a thread loaded with no messages would stay on the
    // spinner.
    _loading = false;
    refresh();
}

void ChatMessageList::refresh()
{
    // Rows that arrive before the first read has finished already bring up the view.
    if (_loading && _model->rowCount() == 0)
        setCurrentWidget(_spinnerPage);
    else if (_model->totalCount() == 0)
        setCurrentWidget(_emptyPage);
    else
        setCurrentWidget(_view);
}

} // namespace quorvel
