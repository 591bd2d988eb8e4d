/*
 * Names connection states for logs and routes a video track's frames to its current sink. The
 * track holds the sink through a QPointer, so a destroyed sink reads as null and `_present` drops
 * the frame.
 */
#include "core/platform/web_rtc.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString rtcStateName(RtcPeerConnectionState state)
{
    switch (state) {
    case RtcPeerConnectionState::New:
        return u"new"_s;
    case RtcPeerConnectionState::Connecting:
        return u"connecting"_s;
    case RtcPeerConnectionState::Connected:
        return u"connected"_s;
    case RtcPeerConnectionState::Disconnected:
        return u"disconnected"_s;
    case RtcPeerConnectionState::Failed:
        return u"failed"_s;
    case RtcPeerConnectionState::Closed:
        return u"closed"_s;
    }
    // Reached only by a value outside the enumerators, since each one returns above.
    return u"unknown"_s;
}

QString rtcStateName(RtcIceConnectionState state)
{
    switch (state) {
    case RtcIceConnectionState::New:
        return u"new"_s;
    case RtcIceConnectionState::Checking:
        return u"checking"_s;
    case RtcIceConnectionState::Connected:
        return u"connected"_s;
    case RtcIceConnectionState::Completed:
        return u"completed"_s;
    case RtcIceConnectionState::Failed:
        return u"failed"_s;
    case RtcIceConnectionState::Disconnected:
        return u"disconnected"_s;
    case RtcIceConnectionState::Closed:
        return u"closed"_s;
    }
    return u"unknown"_s;
}

void VideoStreamTrack::setVideoSink(VideoFrameSink* sink)
{
    _videoSink = sink;
    // Called after the assignment, so an override that asks `videoSink()` sees the new sink.
    _videoSinkChanged();
}

void VideoStreamTrack::releaseVideoSink(const VideoFrameSink* sink)
{
    // If view B took the track after view A, A's late release does not match and B keeps its
    // frames. A null argument never triggers the change hook.
    if (sink && _videoSink == sink)
        setVideoSink(nullptr);
}

void VideoStreamTrack::_present(const QImage& frame)
{
    if (_videoSink)
        _videoSink->present(frame);
}

} // namespace quorvel
