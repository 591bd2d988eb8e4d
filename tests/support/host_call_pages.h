#pragma once

#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_modal_sheet.h"
#include "features/guest/ui/invite_sheet.h"
#include "org_server/route_fault.h"
#include "org_server/test_org_server.h"
#include "router/router_view.h"

#include <QList>
#include <QPair>
#include <QTest>

namespace quorvel::testing {

// Ends a test of a host's guest-call page before its guest calls go: the message bar is let go, the
// invitation sheets are closed and the pages popped, and requests to the member's guest-call routes that
// are still on their way are cut off rather than reaching routes whose owner is gone.
inline void closeHostCallPages(QWidget* window, RouterView* view, TestOrgServer& server)
{
    rootScaffoldMessengerKey.attach(nullptr);
    for (InviteSheet* sheet : window->findChildren<InviteSheet*>())
        if (KitModalSheet* modal = KitModalSheet::of(sheet))
            modal->dismiss();
    while (view->canPop())
        view->pop();
    for (const auto& [method, path] :
         QList<QPair<QByteArray, QString>>{{"GET", QStringLiteral("/{id}/guests")},
                                           {"POST", QStringLiteral("/{id}/mute")},
                                           {"POST", QStringLiteral("/{id}/end")},
                                           {"POST", QStringLiteral("/{id}/start")},
                                           {"POST", QStringLiteral("/host-session")},
                                           {"POST", QStringLiteral("/by-code/{code}/host")}})
        server.setFault(method, QStringLiteral("/api/call-invite") + path, RouteFault::dropConnection());
    QTest::qWait(20);
}

} // namespace quorvel::testing
