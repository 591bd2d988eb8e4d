/*
 * Puts an action at the end of a password field that switches its echo mode. The echo mode is the
 * only state: each press reads it, flips it and redraws the eye to match.
 */
#include "core/widgets/password_eye.h"

#include "core/l10n/l10n.h"
#include "core/widgets/busy_button_face.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void showEyeFor(QAction* eye, bool hidden, EyeStroke stroke)
{
    // The flag is inverted for whileShown: a hidden password passes true with whileHidden and
    // false with whileShown.
    eye->setIcon(passwordEyeIcon(stroke == EyeStroke::whileHidden ? hidden : !hidden));
    eye->setToolTip(hidden ? L10n::t(u"Show password"_s) : L10n::t(u"Hide password"_s));
    // The eye's button is named by its action's text; the icon alone says nothing to assistive tools.
    eye->setText(eye->toolTip());
}

} // namespace

QAction* addPasswordEye(QLineEdit* field, EyeStroke stroke)
{
    QAction* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
    showEyeFor(eye, field->echoMode() == QLineEdit::Password, stroke);
    QObject::connect(eye, &QAction::triggered, field, [field, eye, stroke] {
        // This is the state after the press: a field now in Normal mode gives true and goes back
        // to Password.
        const bool hidden = field->echoMode() != QLineEdit::Password;
        field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        showEyeFor(eye, hidden, stroke);
    });
    return eye;
}

} // namespace quorvel
