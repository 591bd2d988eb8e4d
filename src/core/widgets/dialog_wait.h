#pragma once

#include "core/network/signalr/deferred.h"

#include <QCoroTask>
#include <QDialog>
#include <QObject>

namespace quorvel {

// Waits for `object` to emit `signal`, or to be destroyed first (a dialog or sheet that goes with its
// window unanswered). Awaiting the signal alone would leave the waiting frame behind for good when the
// object goes, since a destroyed sender never emits.
template <typename Object, typename Signal> QCoro::Task<> signalOrGone(Object* object, Signal signal)
{
    const Deferred<void> done;
    QObject::connect(object, signal, object, [done] { done.resolve(); });
    QObject::connect(object, &QObject::destroyed, [done] { done.resolve(); });
    co_await done;
}

// The dialog's result code once it is answered; a dialog destroyed unanswered counts as rejected.
// The code is taken when the dialog finishes, so a dialog deleted right after still gives its answer.
QCoro::Task<int> dialogAnswer(QDialog* dialog);

} // namespace quorvel
