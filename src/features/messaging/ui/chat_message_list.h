#pragma once

#include "features/messaging/ui/message_view.h"

#include <QStackedWidget>

namespace quorvel {

class ChatPhotoCache;
class MessageListModel;
class ProviderScope;

// The conversation's messages: a spinner while the first read runs, "No messages yet. Say hello!" for
// an empty thread, else the bubbles, with the senders' photos and the pictures they sent.
class ChatMessageList : public QStackedWidget {
    Q_OBJECT
public:
    // `sources` tells the bubbles whose a message is, its time and how its voice note plays; the
    // photos and pictures come from the list's own cache.
    ChatMessageList(ProviderScope& scope, MessageDelegate::Sources sources, QWidget* parent = nullptr);

    MessageListModel* model() const { return _model; }
    MessageView* view() const { return _view; }
    bool isLoading() const { return _loading; }
    // The first read of the thread: the list leaves its spinner.
    void showLoaded(const QList<ChatMessage>& messages);
    // Shows the spinner, the empty line or the bubbles as the messages now stand.
    void refresh();

private:
    MessageListModel* _model;
    ChatPhotoCache* _photos;
    MessageView* _view;
    QWidget* _spinnerPage;
    QWidget* _emptyPage;
    bool _loading = true;
};

} // namespace quorvel
