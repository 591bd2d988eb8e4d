// A WebRTC peer under Node for tst_webrtc_conformance: it plays a tone, measures what it receives and
// echoes every data channel message. Signalling runs over stdin/stdout, one JSON object per line.
//
//   node webrtc_peer.js <offer|answer> <tone Hz> <amplitude 0..1>
//
// Lines it reads (a "type" each):
//   {"type":"offer"|"answer","sdp":...}                         the far end's description
//   {"type":"candidate","candidate":...,"sdpMid":...,"sdpMLineIndex":n}
//   {"type":"measure","ms":n}   -> {"event":"measured","frequency":Hz,"rms":0..1,"samples":n,"trackId":...}
//   {"type":"close"}            ends the connection and the process
// Lines it writes (an "event" each): "description", "candidate", "state", "track", "channel", "echoed",
// "measured", "error".
'use strict';

const readline = require('readline');
const wrtc = require('@roamhq/wrtc');
const { RTCAudioSource, RTCAudioSink } = wrtc.nonstandard;

const [role, toneText, amplitudeText] = process.argv.slice(2);
const tone = Number(toneText || 440);
const amplitude = Number(amplitudeText || 0.5);
const sampleRate = 48000;
const frameSamples = sampleRate / 100; // libwebrtc takes audio in 10 ms frames

function report(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields || {})) + '\n');
}

// Host candidates only: the engine and this peer meet on this machine, no server is asked.
const pc = new wrtc.RTCPeerConnection({ iceServers: [] });

// The tone, paced by the wall clock: whole 10 ms frames, as many as are due.
const source = new RTCAudioSource();
const localTrack = source.createTrack();
pc.addTrack(localTrack, new wrtc.MediaStream([localTrack]));
let phase = 0;
let framesSent = 0;
const started = Date.now();
const player = setInterval(() => {
    const due = Math.floor((Date.now() - started) / 10);
    for (; framesSent < due; ++framesSent) {
        const samples = new Int16Array(frameSamples);
        for (let i = 0; i < frameSamples; ++i) {
            samples[i] = Math.round(amplitude * 32767 * Math.sin(phase));
            phase += (2 * Math.PI * tone) / sampleRate;
        }
        phase %= 2 * Math.PI;
        source.onData({ samples, sampleRate, bitsPerSample: 16, channelCount: 1, numberOfFrames: frameSamples });
    }
}, 5);

// What arrives: the first channel of every received frame, kept while a measurement runs.
let received = null;
let receivedRate = sampleRate;
let remoteTrackId = '';
const sinks = [];
pc.ontrack = (e) => {
    remoteTrackId = e.track.id;
    report('track', { trackId: e.track.id, kind: e.track.kind, streams: e.streams.map((s) => s.id) });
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

function measure(samples, rate) {
    let sum = 0;
    let crossings = 0;
    let first = -1;
    let last = -1;
    for (let i = 0; i < samples.length; ++i) {
        sum += samples[i] * samples[i];
        if (i > 0 && samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    const rms = samples.length ? Math.sqrt(sum / samples.length) : 0;
    const frequency = crossings >= 2 ? ((crossings - 1) * rate) / (last - first) : 0;
    return { frequency, rms, samples: samples.length };
}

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
    clearInterval(player);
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
    const pending = pendingCandidates;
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
            report('measured', Object.assign(measure(samples, receivedRate), { trackId: remoteTrackId }));
        }, m.ms);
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
report('ready', { role, tone });
