/*
 * Turns a dialog's finished and destroyed signals into one awaited result, so the waiting
 * coroutine resumes whichever comes first.
 */
#include "core/widgets/dialog_wait.h"

namespace quorvel {

QCoro::Task<int> dialogAnswer(QDialog* dialog)
{
    const Deferred<int> answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) { answer.resolve(result); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer.resolve(int(QDialog::Rejected)); });
    const int result = co_await answer;
    co_return result;
}

} // namespace quorvel
