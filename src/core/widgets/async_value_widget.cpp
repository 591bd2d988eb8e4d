/*
 * Swaps a single child widget between spinner, error, access-denied and data views. Each new value
 * passes through _observe(), which combines it with the remembered refresh flag and last error,
 * then chooseView(), and the matching _show method hands a new widget to _replace(). Retry sets
 * the refresh flag before calling the owner's callback, so a loading state that follows is
 * recognised as a refresh.
 */
#include "core/widgets/async_value_widget.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kErrorPadding = 24;
constexpr double kErrorIconSize = 48;
constexpr int kFailureIconGap = 12;
constexpr int kButtonGap = 16;

} // namespace

AsyncValueWidget::AsyncValueWidget(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _showLoading();
}

void AsyncValueWidget::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
}

void AsyncValueWidget::setKeepDataOnReload(bool keep)
{
    _keepDataOnReload = keep;
}

void AsyncValueWidget::markRefresh()
{
    _refreshPending = true;
}

// The order of the tests matters: loading comes first, and an error wins over data held at the
// same time. A reload with keepDataOnReload set passes the first test and, without an error, shows
// its data. The result is not accessDenied, because _showError() makes that distinction.
AsyncValueWidget::View AsyncValueWidget::chooseView(const Shown& shown, bool keepDataOnReload)
{
    if (shown.loading && !shown.refresh && (!shown.reload || !keepDataOnReload))
        return View::loading;
    if (shown.error)
        return View::error;
    if (shown.hasData)
        return View::data;
    // A refresh with nothing shown before it.
    return View::loading;
}

// An exception_ptr reveals its type only by being rethrown and caught. One level of cause is
// examined, and `message` is left untouched when the answer is false.
bool AsyncValueWidget::isAccessDenied(std::exception_ptr error, std::optional<QString>* message)
{
    if (!error)
        return false;
    const auto found = [&](const AccessDeniedException& denied) {
        if (message)
            *message = denied.message();
        return true;
    };
    try {
        std::rethrow_exception(error);
    } catch (const AccessDeniedException& denied) {
        return found(denied);
    } catch (const HttpClientException& failure) {
        if (!failure.cause())
            return false;
        try {
            std::rethrow_exception(failure.cause());
        } catch (const AccessDeniedException& denied) {
            return found(denied);
        } catch (...) {
            return false;
        }
    } catch (...) {
        return false;
    }
}

// The refresh flag survives repeated loading states and is cleared by the first settled value. For
// example, after a failure and Retry, the loading value arrives without an error, takes the one in
// _lastError, and chooseView() answers error again instead of the spinner.
AsyncValueWidget::Shown AsyncValueWidget::_observe(bool loading, std::exception_ptr error, bool hasData)
{
    Shown shown{.loading = loading,
                .refresh = loading && _refreshPending,
                .reload = false,
                .error = error,
                .hasData = hasData};
    shown.reload = loading && hasData && !shown.refresh;
    if (loading) {
        // A value loading again forgets its error; the frame keeps showing it through a refresh.
        if (shown.refresh && !shown.error)
            shown.error = _lastError;
    } else {
        _refreshPending = false;
        // A success stores null here, so an old error does not come back in a later refresh.
        _lastError = error;
    }
    return shown;
}

void AsyncValueWidget::_replace(QWidget* next, View view)
{
    if (_current) {
        _layout->removeWidget(_current);
        _current->hide();
        // Deletion is deferred because the old view may hold the Retry button whose click is still
        // being handled.
        _current->deleteLater();
    }
    // The button belongs to the view being removed, so the pointer is cleared here; _showError()
    // sets it only after this call.
    _retry = nullptr;
    _current = next;
    _view = view;
    _layout->addWidget(next);
    next->show();
}

void AsyncValueWidget::_showLoading()
{
    // A spinner already showing is kept, so it does not start over. The check of _current lets the
    // constructor's first call through, as _view starts out as loading.
    if (_view == View::loading && _current)
        return;
    auto* holder = new QWidget;
    holder->setObjectName(u"asyncLoading"_s);
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, holder), 0, Qt::AlignCenter);
    _replace(holder, View::loading);
}

void AsyncValueWidget::_showError(std::exception_ptr error)
{
    std::optional<QString> message;
    if (isAccessDenied(error, &message)) {
        _replace(new AccessDeniedView(message), View::accessDenied);
        return;
    }
    const auto muted = [] { return KitPalette::mutedText(); };
    auto* holder = new QWidget;
    holder->setObjectName(u"asyncError"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(kErrorPadding, kErrorPadding, kErrorPadding, kErrorPadding);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new AppIconView(AppIcon::cloudOff, kErrorIconSize, muted, holder), 0, Qt::AlignHCenter);
    column->addSpacing(kFailureIconGap);
    auto* text = new KitText(userErrorMessage(error), {}, muted, holder);
    text->setObjectName(u"asyncErrorMessage"_s);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(kButtonGap);
    QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), holder, AppIcon::refresh);
    retry->setObjectName(u"asyncRetry"_s);
    connect(retry, &QPushButton::clicked, this, &AsyncValueWidget::_retried);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    _replace(holder, View::error);
    _retry = retry;
}

void AsyncValueWidget::_showData(QWidget* content)
{
    _replace(content, View::data);
}

void AsyncValueWidget::_retried()
{
    // Marked before the callback, which may deliver the loading state before it returns.
    markRefresh();
    if (_onRetry)
        _onRetry();
}

} // namespace quorvel
