#pragma once

#include <QCoroTask>
#include <functional>

// Work that the first frame does not need (loading plug-ins, registering fonts it does not draw) costs
// time the user would spend looking at an empty window. Start-up holds such work back until its first
// frame is on screen; while nothing holds it (tests, tools, any later time) it runs at once.
// Interface thread only.
namespace quorvel::afterFirstFrame {

// Start-up: the first frame is still to come. Work is held until release(), or for at most a second
// from the event loop's next turn, so that nothing waits forever on a frame that is never drawn.
// Holding again while held starts that second anew.
void hold();
// The first frame is on screen: runs what was held, in the order it came. Later calls do nothing.
void release();
// Runs `work` now, or at release() while held.
void run(std::function<void()> work);
// Completes at once, or at release() while held: for a coroutine whose next step the first frame does
// not need. Whatever it resumes must still exist then (at most a second later).
QCoro::Task<> reached();

} // namespace quorvel::afterFirstFrame
