#pragma once

#include "core/widgets/app_glyph.h"
#include "features/guest/scheduled_call.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLayout;
class QToolButton;

namespace quorvel {

class ProviderScope;

// Pieces the scheduled-call pages share.
namespace schedule_parts {

// A round badge with a person's initials (or "?") or with a glyph.
QWidget* initialsBadge(const QString& initials, int size, QWidget* parent);
QWidget* glyphBadge(AppGlyph glyph, int size, QWidget* parent);
// The initials a person's badge shows: their own, else the first letter of the name, else "?".
QString badgeInitials(const QString& initials, const QString& fullName);

// A row of a people search: a badge with `initials`, the name and the e-mail (when there is one), and a
// check or add mark. A tap runs `onTap`; a person without an e-mail can't be tapped.
QWidget* personResultRow(const QString& objectName, const QString& initials, const QString& fullName,
                         const QString& email, bool chosen, std::function<void()> onTap);

// An icon-only button; the tooltip is its name to assistive tools.
QToolButton* iconButton(const QString& objectName, AppGlyph glyph, const QString& tooltip, QWidget* parent,
                        std::function<QColor()> color = {});

// "12 Mar 2027 • 14:30" and "Friday, 12 March 2027 • 14:30" in the interface language's formats.
QString mediumWhen(const QDateTime& local);
QString longWhen(const QDateTime& local, const QString& separator);

// A short bottom message, while `context` is still open.
void showMessage(const QWidget* context, const QString& text);

// Asks whether to cancel the call: yes only on "Cancel call".
QCoro::Task<bool> confirmCancel(QWidget* context);

// Takes `widget` off the page: hidden, its names cleared (so that nothing finds it by name any more)
// and deleted once control returns to the event loop, since a slot of it may be running.
void retire(QWidget* widget);
// Retires every widget of `layout` and empties it.
void clearLayout(QLayout* layout);

// Puts the widgets of a wrapping row of chips into `holder` (its layout flows like text).
void setFlowChildren(QWidget* holder, const QList<QWidget*>& chips);

// Opens the host call page for the call and waits until it closes.
QCoro::Task<> hostCall(QWidget* context, ProviderScope& scope, ScheduledCall call);

// Waits until `page` (pushed on a navigator) is gone.
QCoro::Task<> pageClosed(QWidget* page);

} // namespace schedule_parts

} // namespace quorvel
