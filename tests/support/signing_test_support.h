#pragma once

// What signing tests share: a biometric service that answers as told, finding a shown widget, and a
// hand that draws a two-stroke signature on the open pad.

#include "core/widgets/signature_pad.h"
#include "features/auth/biometric_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace quorvel::testing {

// Answers every prompt with `verifies` and keeps the reasons it was asked with.
class FakeBiometrics : public BiometricService {
public:
    bool verifies = true;
    QStringList reasons;
    QCoro::Task<bool> isSupported() override { co_return true; }
    QCoro::Task<bool> authenticate(QString reason) override
    {
        reasons << reason;
        co_return verifies;
    }
};

// The first visible widget of type T (named `name` when given), or null.
template <typename T> T* shown(const QString& name = {})
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* found = qobject_cast<T*>(w);
            found && found->isVisible() && (name.isEmpty() || w->objectName() == name))
            return found;
    return nullptr;
}

// Draws a two-stroke signature of 10 and 7 points on the open pad and confirms it.
inline void signOnPad(bool signAll = false)
{
    SignatureDialog* pad = nullptr;
    QTRY_VERIFY((pad = shown<SignatureDialog>()) != nullptr);
    QTRY_VERIFY(pad->canvas()->width() > 0);
    SignatureCanvas* canvas = pad->canvas();
    const auto send = [canvas](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    for (int points : {10, 7}) {
        const double top = points == 10 ? 40 : 120;
        send(QEvent::MouseButtonPress, {20, top});
        for (int i = 1; i < points; ++i)
            send(QEvent::MouseMove, {20.0 + i * 12, top + (i % 2) * 10});
        send(QEvent::MouseButtonRelease, {20.0 + (points - 1) * 12, top + ((points - 1) % 2) * 10});
    }
    if (signAll)
        pad->signAllBox()->setChecked(true);
    pad->useButton()->click();
}

} // namespace quorvel::testing
