#pragma once

#include "core/state/provider_scope.h"
#include "core/util/clock.h"
#include "session/dio_provider.h"
#include "support/org_client.h"
#include "support/page_window.h"

#include <QPointer>
#include <QSize>
#include <QTest>

#include <memory>

namespace quorvel::testing {

// A page of an ended meeting's record (its transcript or its minutes) on a scope whose shared client
// talks to the test organisation server and keeps time by a manual clock, so that a time-out is a step
// of the clock.
template <class Page> struct MeetingRecordPage : PageWindow {
    static constexpr const char* kTitle = "Remuneration Committee — Annual Review";

    TestOrgServer server;
    ManualClock clock;
    std::unique_ptr<ProviderScope> scope;
    QPointer<Page> page;

    MeetingRecordPage()
    {
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            dioProvider.overrideWithValue(orgClient(server, {.clock = &clock}))});
    }
    ~MeetingRecordPage() { closePages(); }

    // Opens the page of meeting "rem 11" (an id that must be escaped in the path).
    Page* openPage(const QString& title = QString::fromUtf8(kTitle))
    {
        page = open(new Page(*scope, QStringLiteral("rem 11"), title));
        showWindow({600, 780});
        return page;
    }
    // Opens the page and waits until it shows `view`.
    Page* openUntil(typename Page::View view, const QString& title = QString::fromUtf8(kTitle))
    {
        openPage(title);
        [&] { QTRY_COMPARE(page->view(), view); }();
        return page;
    }
};

} // namespace quorvel::testing
