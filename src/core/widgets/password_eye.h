#pragma once

class QAction;
class QLineEdit;

namespace quorvel {

// Which state of a password field its eye shows struck through.
enum class EyeStroke {
    whileHidden, // struck while the password is hidden (the sign-in page)
    whileShown,  // struck while the password shows (the proxy settings)
};

// Adds the eye at the end of `field` (which should start hidden) that shows or hides what is typed; its
// tooltip, also its name to assistive tools, says what a press does ("Show password", "Hide password").
QAction* addPasswordEye(QLineEdit* field, EyeStroke stroke);

} // namespace quorvel
