#pragma once

class QWidget;

namespace quorvel {

// The profile page's pieces that belong to other parts of the application and are still to be built;
// each is replaced here with a one-line change.
namespace profile_stand_ins {

// The microphone and speaker test page.
QWidget* audioCheckScreen();

} // namespace profile_stand_ins

} // namespace quorvel
