#pragma once

#include "features/documents/doc_file.h"

#include <optional>

namespace quorvel {

// The document library as a full page from which the member picks one file; answers the file, or
// nothing when the page was left without one (router/screen_registry.h).
struct LibraryFileChoiceRoute {
    static constexpr const char* kRoute = "library-file-choice";
    using Result = std::optional<DocFile>;
};

} // namespace quorvel
