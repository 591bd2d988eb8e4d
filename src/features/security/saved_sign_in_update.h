#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace quorvel {

class SecureStore;

// After the user changed their password: a saved biometric sign-in of the same user (its user name
// equal to the user's user name or e-mail, ignoring case and surrounding blanks) takes the new
// password, in the keyring only, so the next biometric sign-in does not fail with the old one. Any
// other saved sign-in is left alone. Keyring failures reach the caller.
QCoro::Task<> updateSavedSignIn(std::shared_ptr<SecureStore> store, QString userName, QString email,
                                QString newPassword);

} // namespace quorvel
