#pragma once

#include <QString>

namespace quorvel {

// Where the client keeps what it writes on its own, named once. Board papers and the server's answers stay
// out of the user's documents folder: that is the folder people share, back up to personal clouds and that
// desktop sync clients upload. The client creates all of them owner-only (OwnerOnly).
class AppFolders {
public:
    // The application's data: $XDG_DATA_HOME/Quorvel on Linux, %LOCALAPPDATA%\Quorvel on Windows. The
    // offline store keeps "offline/<scope key>" under it.
    static QString data();
    // The application's cache: $XDG_CACHE_HOME/Quorvel on Linux, %LOCALAPPDATA%\cache\Quorvel on Windows.
    static QString cache();
    // The application's settings: $XDG_CONFIG_HOME/Quorvel on Linux.
    static QString config();
    // The preference file: "preferences.ini" in the settings folder.
    static QString preferences();

    // The GET cache: "api_cache" in the application's cache folder.
    static QString httpCache();
    // Copies of files the user asked to open: "opened_docs" in the private temporary folder.
    static QString openedDocuments();
    // A temporary folder no other account can enter: the session's runtime folder on Linux (private to
    // the user and emptied at log-out); elsewhere, or when there is none, a folder of a fresh random name
    // in the temporary folder, made once per process.
    static QString privateTemporary();
};

} // namespace quorvel
