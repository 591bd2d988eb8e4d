// A LiveKit client SDK as a peer of the scripted media server: joins the room, sends a user packet with a
// topic on the reliable and on the lossy channel, waits for the server's packets and leaves.
//
//   node rtc_node_peer.js <server url> <access token> ['<options JSON>']
//     options: toneHz (then it also publishes a microphone that plays this tone), camera (then it also
//              publishes a 320x240 camera: one colour with a bright bar moving across, 15 frames a
//              second), greet (false: it sends no packets of its own on joining)
//
// Prints one JSON object per line: "connected", "data" (each packet received: its size and SHA-256, the
// payload itself when short), "tone" (every half second, what each received audio track plays: its
// participant, its track sid, "hz" and "rms"), "subscribed" (each remote track: its participant, track sid,
// kind and metadata), "published", "unpublished", "left", or "failed". Reads commands, one JSON object per line, on stdin:
//   {"cmd": "unpublish"}                  takes the microphone off again
//   {"cmd": "send", "topic": ..., "payload": ..., "reliable": true|false}
//                                         sends a user packet with that text to everyone ("sent")
// and leaves when stdin closes.
'use strict';

const crypto = require('crypto');
const readline = require('readline');
const {
    Room, RoomEvent, AudioSource, AudioFrame, AudioStream, LocalAudioTrack, TrackKind, TrackPublishOptions,
    TrackSource, dispose, VideoSource, VideoFrame, VideoBufferType, LocalVideoTrack,
} = require('@livekit/rtc-node');
const { measure } = require('../tone_measure.js');

const kSampleRate = 48000;
const kFrameSamples = kSampleRate / 100;

// Publishes a microphone that plays `hz`: 10 ms frames, as fast as the source takes them in.
async function publishTone(room, hz) {
    const source = new AudioSource(kSampleRate, 1);
    const track = LocalAudioTrack.createAudioTrack('microphone', source);
    const options = new TrackPublishOptions();
    options.source = TrackSource.SOURCE_MICROPHONE;
    const publication = await room.localParticipant.publishTrack(track, options);
    let playing = true;
    (async () => {
        let phase = 0;
        while (playing) {
            const samples = new Int16Array(kFrameSamples);
            for (let i = 0; i < kFrameSamples; ++i) {
                samples[i] = Math.round(0.5 * 32767 * Math.sin(phase));
                phase += (2 * Math.PI * hz) / kSampleRate;
            }
            phase %= 2 * Math.PI;
            await source.captureFrame(new AudioFrame(samples, kSampleRate, 1, kFrameSamples));
        }
    })().catch((error) => log('tone-error', { message: String(error) }));
    return { sid: publication.sid, stop: () => { playing = false; } };
}

// Publishes a test-pattern camera: a teal picture with a bright bar moving across, 15 frames a second.
async function publishCamera(room) {
    const width = 320;
    const height = 240;
    const source = new VideoSource(width, height);
    const track = LocalVideoTrack.createVideoTrack('camera', source);
    const options = new TrackPublishOptions();
    options.source = TrackSource.SOURCE_CAMERA;
    const publication = await room.localParticipant.publishTrack(track, options);
    let count = 0;
    const timer = setInterval(() => {
        const data = new Uint8Array(width * height * 4);
        const bar = (count++ * 4) % width;
        for (let i = 0; i < width * height; ++i) {
            const x = i % width;
            const lit = x >= bar && x < bar + 32;
            data.set(lit ? [235, 235, 235, 255] : [0, 121, 107, 255], i * 4);
        }
        source.captureFrame(new VideoFrame(data, width, height, VideoBufferType.RGBA));
    }, 1000 / 15);
    return { sid: publication.sid, stop: () => clearInterval(timer) };
}

// Measures what a received audio track plays, half a second at a time, until the track ends.
async function listen(track, fields) {
    let samples = [];
    for await (const frame of new AudioStream(track, kSampleRate, 1)) {
        for (let i = 0; i < frame.data.length; ++i)
            samples.push(frame.data[i] / 32768);
        if (samples.length >= kSampleRate / 2) {
            log('tone', Object.assign({}, fields, measure(samples, kSampleRate)));
            samples = [];
        }
    }
}

function log(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields)) + '\n');
}

async function main() {
    const [url, token] = process.argv.slice(2);
    const room = new Room();
    room.on(RoomEvent.DataReceived, (payload, participant, kind, topic) => {
        const bytes = Buffer.from(payload);
        log('data', { payload: bytes.length <= 4096 ? bytes.toString('utf8') : undefined, size: bytes.length,
            sha256: crypto.createHash('sha256').update(bytes).digest('hex'), topic, kind,
            identity: participant ? participant.identity : '' });
    });
    room.on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
        log('subscribed', { identity: participant.identity, track: publication.sid,
            kind: track.kind === TrackKind.KIND_VIDEO ? 'video' : 'audio', metadata: participant.metadata || '' });
        if (track.kind === TrackKind.KIND_AUDIO)
            listen(track, { identity: participant.identity, track: publication.sid })
                .catch((error) => log('listen-error', { message: String(error) }));
    });
    room.on(RoomEvent.Disconnected, (reason) => log('disconnected', { reason }));
    await room.connect(url.replace(/^http/, 'ws'), token, { autoSubscribe: true, dynacast: false });
    log('connected', { room: room.name, identity: room.localParticipant.identity,
        remote: [...room.remoteParticipants.values()].map((p) => p.identity) });

    const options = JSON.parse(process.argv[4] || '{}');
    const encoder = new TextEncoder();
    if (options.greet !== false) {
        await room.localParticipant.publishData(encoder.encode('hello reliable'), { reliable: true,
            topic: 'quorvel-call-chat' });
        await room.localParticipant.publishData(encoder.encode('hello lossy'), { reliable: false,
            topic: 'quorvel-call-share' });
        log('sent', {});
    }

    let tone = null;
    if (options.toneHz) {
        tone = await publishTone(room, options.toneHz);
        log('published', { track: tone.sid });
    }
    const camera = options.camera ? await publishCamera(room) : null;
    if (camera)
        log('published', { track: camera.sid, source: 'camera' });

    const sends = [];
    // The test sends its own packets and commands now and tells us to leave by closing stdin.
    await new Promise((resolve) => {
        readline.createInterface({ input: process.stdin }).on('line', (line) => {
            const command = JSON.parse(line);
            if (command.cmd === 'unpublish' && tone) {
                tone.stop();
                room.localParticipant.unpublishTrack(tone.sid).then(() => log('unpublished', { track: tone.sid }),
                    (error) => log('failed', { message: String(error) }));
            }
            if (command.cmd === 'send') {
                sends.push(room.localParticipant.publishData(encoder.encode(String(command.payload)),
                    { reliable: command.reliable !== false, topic: command.topic })
                    .then(() => log('sent', { topic: command.topic }),
                        (error) => log('failed', { message: String(error) })));
            }
        }).on('close', resolve);
    });
    // Packets asked for just before stdin closed still go out before the leave.
    await Promise.allSettled(sends);
    if (tone)
        tone.stop();
    if (camera)
        camera.stop();
    // A server that is gone answers no leave: the peer does not wait for it for ever.
    const bounded = (work) => Promise.race([work, new Promise((resolve) => setTimeout(resolve, 5000))]);
    await bounded(room.disconnect());
    log('left', {});
    await bounded(dispose());
}

main().then(() => process.exit(0), (error) => {
    log('failed', { message: String(error && error.stack || error) });
    process.exit(3);
});
