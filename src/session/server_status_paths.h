#pragma once

namespace quorvel {

// Tells the HTTP layer which of the server's paths answer 401 and 403 themselves. It runs while the
// program's library loads; a program that links the session's library without using anything else of
// it (a test of the HTTP layer) calls it itself. Later calls change nothing.
void registerServerStatusPaths();

} // namespace quorvel
