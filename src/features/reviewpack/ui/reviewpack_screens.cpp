/*
 * Binds the pack reader and the PDF viewer to their route types, so that the registry can build
 * either one from a route's parameters.
 */
#include "features/reviewpack/ui/reviewpack_screens.h"

#include "features/reviewpack/reviewpack_routes.h"
#include "features/reviewpack/ui/pdf_viewer_screen.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerReviewpackScreens(ScreenRegistry& registry)
{
    registry.addScreen<ReviewPackParams>([](ProviderScope& scope, const ReviewPackParams& params) {
        return new ReviewPackScreen(scope, params);
    });
    // Unlike the reader, the viewer gets no scope: title, loader and first page all come from the
    // route.
    registry.addPage<PdfViewerRoute>([](const PdfViewerRoute& route) {
        return new PdfViewerScreen(route.title, route.loader, route.initialPage);
    });
}

} // namespace quorvel
