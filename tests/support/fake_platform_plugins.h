/*
 * Replaces the SQLite loader and the window manager with fakes that append to one shared CallLog,
 * so a test can compare the order of calls across both. Each fake keeps a reference, so the log
 * must outlive them.
 */
#pragma once

#include "core/platform/sqlite_libraries.h"
#include "core/platform/window_manager.h"

#include <QStringList>
#include <stdexcept>

namespace quorvel::testing {

// Records the order in which start-up touches the platform.
struct CallLog {
    QStringList calls;
};

class FakeSqliteLibraries : public SqliteLibraries {
public:
    FakeSqliteLibraries(CallLog& log, bool loadable) : _log(log), _loadable(loadable) {}
    void ensureLoadable() override
    {
        // Logged before the check, so a load that throws still leaves its "sqlite" entry.
        _log.calls << QStringLiteral("sqlite");
        if (!_loadable)
            throw std::runtime_error("libsqlite3 cannot be loaded");
    }

private:
    CallLog& _log;
    bool _loadable;
};

class FakeWindowManager : public WindowManager {
public:
    explicit FakeWindowManager(CallLog& log) : _log(log) {}
    QCoro::Task<> ensureInitialized() override
    {
        // QCoro tasks start eagerly, so this entry appears at the call, not at the await.
        _log.calls << QStringLiteral("windowManager");
        co_return;
    }
    void show() override { _visible = true; }
    void hide() override { _visible = false; }
    void focus() override {}
    void restore() override {}
    bool isVisible() const override { return _visible; }
    bool isMinimized() const override { return false; }
    void setPreventClose(bool prevent) override { _preventClose = prevent; }
    bool isPreventClose() const override { return _preventClose; }
    // Only logs: after show() then destroy(), isVisible() still returns true.
    void destroy() override { _log.calls << QStringLiteral("destroy"); }

private:
    CallLog& _log;
    bool _visible = false;
    bool _preventClose = false;
};

} // namespace quorvel::testing
