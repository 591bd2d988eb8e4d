/*
 * Answers LibraryFileChoiceRoute with the task of LibraryFilePickerScreen::choose, which yields
 * the picked file or nothing; the handler reads nothing from the route itself.
 */
#include "features/documents/ui/documents_screens.h"

#include "features/documents/documents_routes.h"
#include "features/documents/ui/library_file_picker_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerDocumentsScreens(ScreenRegistry& registry)
{
    registry.addQuestion<LibraryFileChoiceRoute>(
        [](QWidget* context, ProviderScope& scope, const LibraryFileChoiceRoute&) {
            return LibraryFilePickerScreen::choose(scope, context);
        });
}

} // namespace quorvel
