// A WebRTC peer under Node for tst_webrtc_conformance: it plays a tone (and, when given a size, a moving
// picture), measures what it receives and echoes every data channel message. Signalling runs over
// stdin/stdout, one JSON object per line.
//
//   node webrtc_peer.js <offer|answer> <tone Hz> <amplitude 0..1> [<width>x<height>]
//
// Lines it reads (a "type" each):
//   {"type":"offer"|"answer","sdp":...}                         the far end's description (an offer is
//                                                                answered, also when it comes again)
//   {"type":"candidate","candidate":...,"sdpMid":...,"sdpMLineIndex":n}
//   {"type":"measure","ms":n}   -> {"event":"measured","frequency":Hz,"rms":0..1,"samples":n,"trackId":...}
//   {"type":"sent"}             -> {"event":"sent","packets":n,"tracks":{<track id>:n}}   audio packets sent
//                                  so far, in all and by track
//   {"type":"tone","hz":n}      -> {"event":"toned","trackId":...}   silences the lines that send and plays `hz`
//                                  on a new track, which goes out on the next line the far end offers to receive
//   {"type":"camera","size":"<w>x<h>","afterMs":n} -> {"event":"camera","trackId":...}   a further camera,
//                                  which goes out on the next line the far end offers to receive; its
//                                  picture (as the one above) starts `afterMs` later
//   {"type":"video"}            -> {"event":"video","frames":n,"width":w,"height":h,"pictures":n,"luma":0..255}
//                                  the video received so far: the last frame's size and brightness, and how
//                                  many different pictures came
//   {"type":"close"}            ends the connection and the process
// Lines it writes (an "event" each): "description", "candidate", "state", "track", "channel", "echoed",
// "measured", "error".
'use strict';

const crypto = require('crypto');
const readline = require('readline');
const wrtc = require('@roamhq/wrtc');
const { startTone } = require('../wrtc_tone.js');
const { measure } = require('../tone_measure.js');
const { RTCAudioSink, RTCVideoSource, RTCVideoSink } = wrtc.nonstandard;

const [role, toneText, amplitudeText, videoText] = process.argv.slice(2);
const tone = Number(toneText || 440);
const amplitude = Number(amplitudeText || 0.5);
const sampleRate = 48000;

function report(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields || {})) + '\n');
}

// Host candidates only: the engine and this peer meet on this machine, no server is asked.
const pc = new wrtc.RTCPeerConnection({ iceServers: [] });

// The tone, paced by the wall clock.
let player = startTone(tone, amplitude);
const localTrack = player.track;
pc.addTrack(localTrack, new wrtc.MediaStream([localTrack]));
const extraTracks = [];

// A picture 30 times a second on `source`: a white bar sweeping across a grey field, in I420 (a
// brightness plane, then the two colour planes at half the size each way).
function paintBars(source, width, height) {
    const lumaSize = width * height;
    const data = new Uint8ClampedArray(lumaSize * 3 / 2);
    let frame = 0;
    return setInterval(() => {
        const bar = (frame++ * 8) % width;
        data.fill(110, 0, lumaSize);
        data.fill(128, lumaSize);
        for (let y = 0; y < height; ++y)
            data.fill(235, y * width + bar, y * width + Math.min(width, bar + 48));
        source.onFrame({ width, height, data });
    }, 33);
}

let video = null;
if (videoText) {
    const [width, height] = videoText.split('x').map(Number);
    const videoSource = new RTCVideoSource();
    const videoTrack = videoSource.createTrack();
    pc.addTrack(videoTrack, new wrtc.MediaStream([videoTrack]));
    video = { track: videoTrack, painter: paintBars(videoSource, width, height) };
}
// Cameras added later (the "camera" message), each with the timer that starts or paints its picture.
const cameras = [];

// What arrives: the first channel of every received frame, kept while a measurement runs.
let received = null;
let receivedRate = sampleRate;
let remoteTrackId = '';
const sinks = [];
const seen = { frames: 0, width: 0, height: 0, pictures: new Set(), luma: -1 };
function watch(track) {
    const sink = new RTCVideoSink(track);
    sinks.push(sink);
    sink.onframe = ({ frame }) => {
        const lumaSize = frame.width * frame.height;
        const luma = frame.data.subarray(0, lumaSize);
        let sum = 0;
        for (let i = 0; i < lumaSize; i += 7)
            sum += luma[i];
        seen.frames += 1;
        seen.width = frame.width;
        seen.height = frame.height;
        seen.luma = (sum * 7) / lumaSize;
        seen.pictures.add(crypto.createHash('sha1').update(luma).digest('hex'));
    };
}

pc.ontrack = (e) => {
    report('track', { trackId: e.track.id, kind: e.track.kind, streams: e.streams.map((s) => s.id) });
    if (e.track.kind === 'video')
        return watch(e.track);
    remoteTrackId = e.track.id;
    const sink = new RTCAudioSink(e.track);
    sinks.push(sink);
    sink.ondata = (frame) => {
        if (!received)
            return;
        receivedRate = frame.sampleRate;
        const channels = frame.channelCount || 1;
        for (let i = 0; i < frame.samples.length; i += channels)
            received.push(frame.samples[i] / 32768);
    };
};

// Every message on every channel, opened by either side, goes back as it came.
function echo(channel) {
    channel.binaryType = 'arraybuffer';
    channel.onopen = () => report('channel', { label: channel.label, ordered: channel.ordered,
                                               maxRetransmits: channel.maxRetransmits });
    channel.onmessage = (e) => {
        channel.send(e.data);
        report('echoed', { label: channel.label, binary: typeof e.data !== 'string' });
    };
    if (channel.readyState === 'open')
        channel.onopen();
}
pc.ondatachannel = (e) => echo(e.channel);

pc.onicecandidate = (e) => {
    if (e.candidate)
        report('candidate', { candidate: e.candidate.candidate, sdpMid: e.candidate.sdpMid,
                              sdpMLineIndex: e.candidate.sdpMLineIndex });
};
pc.onconnectionstatechange = () => report('state', { state: pc.connectionState });

async function describe(description) {
    await pc.setLocalDescription(description);
    report('description', { type: pc.localDescription.type, sdp: pc.localDescription.sdp });
}

function fail(e) {
    report('error', { message: String((e && e.message) || e) });
}

function close() {
    player.stop();
    for (const track of extraTracks)
        track.stop();
    if (video) {
        clearInterval(video.painter);
        video.track.stop();
    }
    for (const camera of cameras) {
        clearTimeout(camera.timer);
        clearInterval(camera.timer);
        camera.track.stop();
    }
    for (const sink of sinks)
        sink.stop();
    localTrack.stop();
    pc.close();
    process.exit(0);
}

// Candidates that come before the far end's description wait for it.
let pendingCandidates = [];
async function setRemote(description) {
    await pc.setRemoteDescription(description);
    const pending = pendingCandidates || [];
    pendingCandidates = null;
    for (const c of pending)
        await pc.addIceCandidate(c);
}

const handlers = {
    async offer(m) {
        await setRemote({ type: 'offer', sdp: m.sdp });
        await describe(await pc.createAnswer());
    },
    async answer(m) {
        await setRemote({ type: 'answer', sdp: m.sdp });
    },
    async candidate(m) {
        const c = { candidate: m.candidate, sdpMid: m.sdpMid, sdpMLineIndex: m.sdpMLineIndex };
        if (pendingCandidates)
            pendingCandidates.push(c);
        else
            await pc.addIceCandidate(c);
    },
    measure(m) {
        received = [];
        setTimeout(() => {
            const samples = received;
            received = null;
            const { hz, rms } = measure(samples, receivedRate);
            report('measured', { frequency: hz, rms, samples: samples.length, trackId: remoteTrackId });
        }, m.ms);
    },
    async sent() {
        let packets = 0;
        const tracks = {};
        const stats = await pc.getStats();
        stats.forEach((stat) => {
            if (stat.type !== 'outbound-rtp' || stat.kind !== 'audio')
                return;
            packets += stat.packetsSent || 0;
            const source = stat.mediaSourceId && stats.get(stat.mediaSourceId);
            if (source && source.trackIdentifier)
                tracks[source.trackIdentifier] = (tracks[source.trackIdentifier] || 0) + (stat.packetsSent || 0);
        });
        report('sent', { packets, tracks });
    },
    async tone(m) {
        // The lines already sending carry silence from now on (still a stream of packets, as a muted
        // microphone's), the new track the tone.
        const quiet = startTone(tone, 0);
        extraTracks.push(quiet.track);
        for (const sender of pc.getSenders()) {
            if (sender.track && sender.track.kind === 'audio')
                await sender.replaceTrack(quiet.track);
        }
        player.stop();
        const next = startTone(Number(m.hz), amplitude);
        extraTracks.push(next.track);
        pc.addTrack(next.track, new wrtc.MediaStream([next.track]));
        player = { stop: () => { quiet.stop(); next.stop(); } };
        report('toned', { trackId: next.track.id });
    },
    camera(m) {
        // A camera whose picture starts `afterMs` later: its line sends reports, and no picture, until then.
        const [width, height] = String(m.size || '320x240').split('x').map(Number);
        const source = new RTCVideoSource();
        const track = source.createTrack();
        pc.addTrack(track, new wrtc.MediaStream([track]));
        const camera = { track, timer: null };
        camera.timer = setTimeout(() => { camera.timer = paintBars(source, width, height); },
                                  Number(m.afterMs || 0));
        cameras.push(camera);
        report('camera', { trackId: track.id });
    },
    video() {
        report('video', { frames: seen.frames, width: seen.width, height: seen.height,
                          pictures: seen.pictures.size, luma: seen.luma });
    },
    close,
};

// One message at a time, in the order they came.
let queue = Promise.resolve();
readline.createInterface({ input: process.stdin }).on('line', (line) => {
    let message;
    try {
        message = JSON.parse(line);
    } catch (e) {
        return fail(e);
    }
    const handler = handlers[message.type];
    if (!handler)
        return fail('unknown message ' + message.type);
    queue = queue.then(() => handler(message)).catch(fail);
});
process.stdin.on('end', close);

if (role === 'offer') {
    echo(pc.createDataChannel('reliable'));
    echo(pc.createDataChannel('lossy', { ordered: false, maxRetransmits: 0 }));
    pc.createOffer().then(describe).catch(fail);
}
report('ready', { role, tone, trackId: localTrack.id });
