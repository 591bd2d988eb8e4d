/*
 * Ties the route of the audio check to its screen: the registry's builder ignores scope and route
 * values and makes a parentless AudioCheckScreen.
 */
#include "features/audiocheck/ui/audio_check_screens.h"

#include "features/audiocheck/audio_check_route.h"
#include "features/audiocheck/ui/audio_check_screen.h"
#include "router/screen_registry.h"

namespace quorvel {

void registerAudioCheckScreens(ScreenRegistry& registry)
{
    registry.addScreen<AudioCheckRoute>(
        [](ProviderScope&, const AudioCheckRoute&) { return new AudioCheckScreen; });
}

} // namespace quorvel
