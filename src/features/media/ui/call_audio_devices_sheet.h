#pragma once

#include <QCoroTask>

class QWidget;

namespace quorvel {

class KitModalSheet;
class LiveMediaController;

// Lists the speakers and microphones, then opens a sheet to choose one of each: "Default (system)"
// first among the microphones. A tap starts the choice and closes the sheet. Gives the sheet, or null
// when `context` went away while the devices were listed.
QCoro::Task<KitModalSheet*> showCallAudioDevices(QWidget* context, LiveMediaController* controller);

} // namespace quorvel
