#pragma once

#include <QString>

namespace quorvel {

// Replaces the values of secrets in free text with "***": bearer and basic credentials, Authorization
// values, JSON web tokens, and the value of any key=value, key: value or "key":"value" pair whose key
// names a token, a password (the proxy password's "proxy_pass" included), a secret or an API key.
// A value is masked whole, as its syntax delimits it: a quoted text, an array or object, a query item,
// or bare words up to the line's end or the next "key=" / "key:". Everything else is kept as it was,
// so the text stays readable. Unpaired surrogates come back as U+FFFD. Masking masked text changes
// nothing. Linear in the length of the text, and cheap when there is nothing to mask.
QString maskSecrets(const QString& text);

} // namespace quorvel
