#pragma once

#include <QFileDevice>
#include <QString>

namespace quorvel {

// Folders and files only their owner can read, made so from the moment they exist rather than
// narrowed afterwards. Everything the client creates on its own (stores, caches, settings, copies of
// opened documents) goes through here; files the user saves where they choose do not.
class OwnerOnly {
public:
    static constexpr QFileDevice::Permissions kFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    static constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Creates `path` with its missing parents, each owner-only; folders that already exist keep their
    // mode. True when `path` is a folder afterwards.
    static bool makeFolder(const QString& path);
    // Creates an empty owner-only file at `path` when there is none, so that whatever writes it next (a
    // database engine, a settings writer) keeps that mode. True when a file is there afterwards.
    static bool makeFile(const QString& path);
};

} // namespace quorvel
