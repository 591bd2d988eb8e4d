#pragma once

#include "core/state/async_value.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace quorvel {

// Shows an asynchronous value: a spinner while it loads, the content built from its result, the
// access-denied view when the server refused access, or the error's message with Retry. While a
// fetch that the screen asked for runs (Retry, pull to refresh: markRefresh()), the previous view
// stays; a reload caused by a changed dependency shows the spinner unless keepDataOnReload is set.
//
//   _body = new AsyncValueWidget(this);
//   _body->setOnRetry([this] { _scope.invalidate(meetingsFeedProvider); });
//   scope.watch(this, meetingsFeedProvider, [this](const AsyncValue<MeetingFeed>& feed) {
//       _body->setValue(feed, [this](const MeetingFeed& f) { return _buildList(f); });
//   });
class AsyncValueWidget : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, accessDenied, data };

    explicit AsyncValueWidget(QWidget* parent = nullptr);

    // Called by Retry; callers make it invalidate or refresh the value they watch.
    void setOnRetry(std::function<void()> onRetry);
    void setKeepDataOnReload(bool keep);
    // The next loading state is a refresh that the screen asked for: the current view stays until the
    // new outcome arrives. Retry marks it itself.
    void markRefresh();

    // Shows `value`; `data` builds the content from a result (a widget this one then owns).
    template <class T, class Builder> void setValue(const AsyncValue<T>& value, Builder&& data);

    View view() const { return _view; }
    // The widget of the current view.
    QWidget* current() const { return _current; }
    // Retry of the error view, or null.
    QAbstractButton* retryButton() const { return _retry; }

    // What a value looks like to the frame: its own state, and what the frame knows of the fetch.
    struct Shown {
        bool loading = false;
        // A fetch that the screen asked for (Retry, pull to refresh).
        bool refresh = false;
        // A fetch caused by a changed dependency while data was shown.
        bool reload = false;
        std::exception_ptr error = nullptr;
        bool hasData = false;
    };

    // The view for a value in this state, in the order the frame decides.
    static View chooseView(const Shown& shown, bool keepDataOnReload);
    // Whether `error` is a refusal of access, directly or as the cause of a client failure; `message`
    // receives the server's message for it.
    static bool isAccessDenied(std::exception_ptr error, std::optional<QString>* message = nullptr);

private:
    // Updates the refresh bookkeeping for a new value and says what it looks like.
    Shown _observe(bool loading, std::exception_ptr error, bool hasData);
    void _showLoading();
    void _showError(std::exception_ptr error);
    void _showData(QWidget* content);
    void _replace(QWidget* next, View view);
    void _retried();

    QVBoxLayout* _layout;
    QPointer<QWidget> _current;
    QAbstractButton* _retry = nullptr;
    View _view = View::loading;
    std::function<void()> _onRetry;
    bool _keepDataOnReload = false;
    bool _refreshPending = false;
    std::exception_ptr _lastError;
};

template <class T, class Builder> void AsyncValueWidget::setValue(const AsyncValue<T>& value, Builder&& data)
{
    const Shown shown = _observe(value.isLoading(), value.error(), value.hasValue());
    switch (chooseView(shown, _keepDataOnReload)) {
    case View::loading:
        _showLoading();
        break;
    case View::error:
    case View::accessDenied:
        _showError(shown.error);
        break;
    case View::data:
        // While loading again, the result is the one already on screen: keep its widgets (and their
        // scroll position) rather than building them anew.
        if (value.isLoading() && _view == View::data && _current)
            break;
        _showData(data(value.value()));
        break;
    }
}

} // namespace quorvel
