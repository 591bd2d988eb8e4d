#pragma once

namespace quorvel {

enum class AppLanguage { english, arabic };

} // namespace quorvel
