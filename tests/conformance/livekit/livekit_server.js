// A scripted LiveKit media server for the media-room tests: one room on 127.0.0.1, signalling over a
// WebSocket in the LiveKit protocol, media through a WebRTC peer of its own.
//
//   node livekit_server.js '<options JSON>'
//     options: apiKey, apiSecret (access tokens are checked against them), pingInterval, pingTimeout
//              (seconds, sent in the join answer), toneHz (the extra participant's tone, 0 for none),
//              toneVideo (the extra participant also shows a moving 320x240 picture),
//              cameras ([{identity, name, metadata}]: colleagues on test-pattern cameras, 320x240, each its own
//              colour with a bright bar moving across), presenter ({identity, name}: "<identity>#screen"
//              shares a 640x360 screen of four quarters, red and green above, blue and white below).
//              Those two are sent to participants who subscribe automatically.
//              colleague ({identity, name}): a participant with a microphone (that sends nothing),
//              muted when someone asks for it on "quorvel-call-share" ({"t":"mute","id":<identity>}),
//              who answers each chat line on "quorvel-call-chat" with "Noted: <the line>".
//
// It prints one JSON object per line: {"event": "listening", "url": ...} first, then every HTTP request,
// every signalling message both ways, ICE states, the frames of each received video track (with the
// colours at the centres of its four quarters), data packets received (their size and SHA-256, the
// payload itself when short), the tones measured on what participants publish, published tracks it could
// not pair with their request ("unpaired") and the tracks they unpublish. It reads commands, one JSON
// object per line, on stdin:
//   {"cmd": "leave", "action": "DISCONNECT"|"RESUME"|"RECONNECT", "reason": "..."}
//   {"cmd": "drop"}                       cuts every signalling socket without a close frame
//   {"cmd": "pongs", "answer": false}     stops (or restarts) answering pings
//   {"cmd": "data", "label": "_reliable"|"_lossy", "topic": ..., "payload": ..., "identity": ...}
//                                         sends a user packet to every participant on that channel
//   {"cmd": "token", "identity": ..., "name": ..., "ttl": seconds, "secret": ..., "metadata": ...}
//                                         mints an access token to this room with the LiveKit server SDK
//                                         ("token", with the token); under another secret when given
//   {"cmd": "speakers", "identities": [...]}
//                                         tells every participant that those (the server's own colleagues or
//                                         participants) speak now, and no one else
//   {"cmd": "quit"}
// A participant's metadata is its access token's "metadata" claim, as a media server hands it on.
// A published track is paired with the add-track request that announced it by the request's "cid", which
// names the track as the publisher's offer does ("a=msid:<stream> <cid>"), as a media server pairs them;
// a track that no request names is not passed on.
// Packets and media a participant sends reach the other participants as a media server passes them on:
// each published track is offered to every other participant on their subscriber connection, named
// "<participant sid>|<track sid>", and taken off again when it is unpublished or its participant leaves.
'use strict';

const http = require('http');
const readline = require('readline');
const { WebSocketServer } = require('ws');
const protocol = require('@livekit/protocol');
const crypto = require('crypto');
const { AccessToken, TokenVerifier } = require('livekit-server-sdk');
const wrtc = require('@roamhq/wrtc');
const { startTone } = require('../wrtc_tone.js');
const { measure } = require('../tone_measure.js');

const {
    SignalRequest, SignalResponse, JoinResponse, ParticipantInfo, ParticipantInfo_State, TrackInfo, TrackType,
    TrackSource, DataPacket, DataPacket_Kind, LeaveRequest, LeaveRequest_Action, DisconnectReason, SignalTarget,
} = protocol;

const options = Object.assign({
    apiKey: 'devkey', apiSecret: '', pingInterval: 2, pingTimeout: 6, toneHz: 660, toneVideo: false,
    cameras: [], presenter: null,
}, JSON.parse(process.argv[2] || '{}'));
if (!options.apiSecret) {
    console.error('livekit_server.js: an apiSecret is required');
    process.exit(2);
}

const kSampleRate = 48000;
const kRoom = { sid: 'RM_board', name: 'board' };
const kTone = { sid: 'PA_tone', identity: 'tone', name: 'Tone', track: 'TR_tone', video: 'TR_tone_video' };

function log(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields)) + '\n');
}

// A received payload as the log shows it: its size and digest, and the text itself when short.
function described(payload) {
    const bytes = Buffer.from(payload);
    return { size: bytes.length, sha256: crypto.createHash('sha256').update(bytes).digest('hex'),
        payload: bytes.length <= 4096 ? bytes.toString('utf8') : undefined };
}

function safeJson(message) {
    return message.toJson({ emitDefaultValues: false });
}

let answerPings = true;
let nextSid = 1;
const sessions = new Set();

// ---- tones -------------------------------------------------------------------------------------------

// Sends a bright bar moving across a dark 320x240 picture, 15 frames a second.
function startPicture() {
    const source = new wrtc.nonstandard.RTCVideoSource();
    const width = 320;
    const height = 240;
    let frame = 0;
    const timer = setInterval(() => {
        const data = new Uint8ClampedArray(width * height * 3 / 2).fill(128);
        data.fill(16, 0, width * height);
        const bar = (frame++ * 8) % width;
        for (let y = 0; y < height; ++y)
            data.fill(235, y * width + bar, y * width + Math.min(width, bar + 32));
        source.onFrame({ width, height, data });
    }, 1000 / 15);
    return { track: source.createTrack(), stop: () => clearInterval(timer) };
}

// ---- test patterns ------------------------------------------------------------------------------------

// A colour in the video range of BT.601, as Y, U and V.
function yuvOf([r, g, b]) {
    const y = 16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256;
    const u = 128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256;
    const v = 128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256;
    return [y, u, v].map((c) => Math.round(Math.min(255, Math.max(0, c))));
}

// The colour of an I420 frame's pixel, back in RGB.
function rgbAt(frame, x, y) {
    const { width, height, data } = frame;
    const chroma = (width >> 1) * (height >> 1);
    const at = (y >> 1) * (width >> 1) + (x >> 1);
    const c = data[y * width + x] - 16;
    const d = data[width * height + at] - 128;
    const e = data[width * height + chroma + at] - 128;
    const clamp = (value) => Math.min(255, Math.max(0, Math.round(value)));
    return [clamp(1.164 * c + 1.596 * e), clamp(1.164 * c - 0.392 * d - 0.813 * e), clamp(1.164 * c + 2.017 * d)];
}

// Fills a rectangle (even corners and sizes) of an I420 frame with an RGB colour.
function fillRect(frame, x, y, w, h, rgb) {
    const { width, height, data } = frame;
    const [cy, cu, cv] = yuvOf(rgb);
    for (let row = y; row < y + h; ++row)
        data.fill(cy, row * width + x, row * width + x + w);
    const half = width >> 1;
    const u = width * height;
    const v = u + half * (height >> 1);
    for (let row = y >> 1; row < (y + h) >> 1; ++row) {
        data.fill(cu, u + row * half + (x >> 1), u + row * half + ((x + w) >> 1));
        data.fill(cv, v + row * half + (x >> 1), v + row * half + ((x + w) >> 1));
    }
}

// Sends what `paint(frame, count)` draws, `fps` frames a second.
function startPattern(width, height, fps, paint) {
    const source = new wrtc.nonstandard.RTCVideoSource();
    let count = 0;
    const timer = setInterval(() => {
        const frame = { width, height, data: new Uint8ClampedArray(width * height * 3 / 2) };
        paint(frame, count++);
        source.onFrame(frame);
    }, 1000 / fps);
    return { track: source.createTrack(), stop: () => clearInterval(timer) };
}

const kCameraColours = [[46, 125, 50], [21, 101, 192], [173, 20, 87], [239, 108, 0], [69, 90, 100]];
const kQuarters = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255]];

function cameraPainter(index) {
    const colour = kCameraColours[index % kCameraColours.length];
    return (frame, count) => {
        fillRect(frame, 0, 0, frame.width, frame.height, colour);
        const bar = (count * 4) % frame.width;
        fillRect(frame, bar, 0, Math.min(32, frame.width - bar), frame.height, [235, 235, 235]);
    };
}

function quartersPainter(frame) {
    const w = frame.width / 2;
    const h = frame.height / 2;
    kQuarters.forEach((colour, i) => fillRect(frame, (i % 2) * w, Math.floor(i / 2) * h, w, h, colour));
}

// The participants this server plays itself beside the tone: cameras and a shared screen.
const synthetic = [];
options.cameras.forEach((camera, i) => synthetic.push({ sid: `PA_camera${i + 1}`, identity: camera.identity,
    name: camera.name || camera.identity, metadata: camera.metadata || '', tracks: [{ sid: `TR_camera${i + 1}`, source: TrackSource.CAMERA,
        name: 'camera', width: 320, height: 240, start: () => startPattern(320, 240, 15, cameraPainter(i)) }] }));
if (options.presenter) {
    synthetic.push({ sid: 'PA_screen', identity: `${options.presenter.identity}#screen`,
        name: options.presenter.name || options.presenter.identity, tracks: [{ sid: 'TR_screen',
            source: TrackSource.SCREEN_SHARE, name: 'screen', width: 640, height: 360,
            start: () => startPattern(640, 360, 5, quartersPainter) }] });
}

// A colleague on camera also has a microphone on (that sends nothing), so that the others show it speaking.
function syntheticInfo(participant) {
    if (participant.info)
        return participant.info();
    const tracks = participant.tracks.map((t) => new TrackInfo({ sid: t.sid, type: TrackType.VIDEO,
        name: t.name, source: t.source, mimeType: 'video/vp8', width: t.width, height: t.height }));
    if (participant.tracks.some((t) => t.source === TrackSource.CAMERA)) {
        tracks.push(new TrackInfo({ sid: `${participant.sid}_microphone`, type: TrackType.AUDIO,
            name: 'microphone', source: TrackSource.MICROPHONE, mimeType: 'audio/opus' }));
    }
    return new ParticipantInfo({ sid: participant.sid, identity: participant.identity, name: participant.name,
        metadata: participant.metadata || '', state: ParticipantInfo_State.ACTIVE, isPublisher: true, tracks });
}

// Measures a received audio track every half second.
function listen(track, fields) {
    const sink = new wrtc.nonstandard.RTCAudioSink(track);
    let buffer = [];
    sink.ondata = (data) => {
        const channels = data.channelCount || 1;
        for (let i = 0; i < data.samples.length; i += channels)
            buffer.push(data.samples[i] / 32768);
        if (buffer.length >= (data.sampleRate || kSampleRate) / 2) {
            log('tone', Object.assign({}, fields, measure(buffer, data.sampleRate || kSampleRate)));
            buffer = [];
        }
    };
    return sink;
}

// Counts a received video track's frames every half second: how many, their size, and how many differ
// from the frame before (a picture that moves).
function watch(track, fields) {
    const sink = new wrtc.nonstandard.RTCVideoSink(track);
    let frames = 0;
    let changed = 0;
    let last = null;
    let size = { width: 0, height: 0 };
    let quarters = [];
    let since = Date.now();
    sink.onframe = ({ frame }) => {
        ++frames;
        size = { width: frame.width, height: frame.height };
        quarters = [[1, 1], [3, 1], [1, 3], [3, 3]].map(([x, y]) =>
            rgbAt(frame, Math.floor(frame.width * x / 4), Math.floor(frame.height * y / 4)));
        // A sample of the luma plane is enough to tell frames apart.
        const luma = Math.min(frame.data.length, frame.width * frame.height);
        const sample = Buffer.alloc(Math.ceil(luma / 97));
        for (let i = 0, j = 0; i < luma; i += 97, ++j)
            sample[j] = frame.data[i];
        if (last && !sample.equals(last))
            ++changed;
        last = sample;
        if (Date.now() - since >= 500) {
            log('video', Object.assign({}, fields, size, { frames, changed, quarters }));
            frames = 0;
            changed = 0;
            since = Date.now();
        }
    };
    return sink;
}

// ---- forwarding ----------------------------------------------------------------------------------------

// The description with the msid of each of its tracks named in `names` (local track id -> { stream,
// track }) replaced, so the far end reads the stream it receives as `stream` and its track as `track`.
function nameStreams(sdp, names) {
    const sections = sdp.split(/\r\n(?=m=)/);
    return sections.map((section) => {
        const msid = /^a=msid:\S+ (\S+)$/m.exec(section);
        const name = msid && names.get(msid[1]);
        if (!name)
            return section;
        return section.replace(/^a=msid:\S+ \S+$/m, `a=msid:${name.stream} ${name.track}`)
            .replace(/^(a=ssrc:\d+ msid:)\S+ \S+$/mg, `$1${name.stream} ${name.track}`);
    }).join('\r\n');
}

// The track id the description gives the line `mid` ("a=msid:<stream> <track>", or the same after
// "a=ssrc:<ssrc> "), as a media server reads it; "" when it gives none.
function msidTrack(sdp, mid) {
    const section = sdp.split(/\r\n(?=m=)/).find((m) => new RegExp(`^a=mid:${mid}\r?$`, 'm').test(m));
    const msid = section && /^a=(?:ssrc:\d+ )?msid:\S+ (\S+?)\r?$/m.exec(section);
    return msid ? msid[1] : '';
}

// ---- one participant's session -----------------------------------------------------------------------

class Session {
    constructor(socket, claims, autoSubscribe = true) {
        // Without automatic subscription ("auto_subscribe=0") nothing is forwarded to this participant.
        this.autoSubscribe = autoSubscribe;
        // Who may receive this participant's tracks (a SubscriptionPermission); everyone until it says.
        this.permission = null;
        this.socket = socket;
        this.identity = claims.sub;
        this.name = claims.name || claims.sub;
        // The token's metadata: what the others see of this participant beside the name.
        this.metadata = claims.metadata || '';
        this.sid = `PA_${nextSid++}`;
        this.tracks = [];
        this.channels = [];
        this.sinks = [];
        this.received = new Map(); // published track sid -> the track as it arrives here
        // "<participant sid>|<track sid>" -> { sender, track, held (not sent before its line is answered) }
        this.forwarded = new Map();
        this.names = new Map(); // subscriber track id -> the stream and track it is offered as
        this.offering = false; // a subscriber offer waits for its answer
        this.offerAgain = false;
        this.inOffer = []; // held forwarded tracks the offer in flight names
        this.pending = { [SignalTarget.PUBLISHER]: [], [SignalTarget.SUBSCRIBER]: [] };
        this.publisher = this._connection(SignalTarget.PUBLISHER);
        this.subscriber = this._connection(SignalTarget.SUBSCRIBER);
        this.publisher.ondatachannel = (e) => this._watch(e.channel, 'publisher');
        this.publisher.ontrack = (e) => {
            const type = e.track.kind === 'video' ? TrackType.VIDEO : TrackType.AUDIO;
            const id = msidTrack(this.publisher.remoteDescription.sdp, e.transceiver.mid);
            const published = this.tracks.find((t) => t.cid === id && !t.sink);
            if (!published) {
                log('unpaired', { identity: this.identity, id, kind: e.track.kind,
                    pending: this.tracks.filter((t) => !t.sink).map((t) => t.cid) });
                return;
            }
            const fields = { identity: this.identity, track: published.sid };
            const sink = type === TrackType.VIDEO ? watch(e.track, fields) : listen(e.track, fields);
            this.sinks.push(sink);
            published.sink = sink;
            this._forward(published, e);
        };
        socket.on('message', (data) => this._onMessage(data));
        socket.on('close', (code) => this._closed(code));
        socket.on('error', () => {});
    }

    _connection(target) {
        const pc = new wrtc.RTCPeerConnection({ iceServers: [] });
        const name = target === SignalTarget.PUBLISHER ? 'publisher' : 'subscriber';
        pc.onicecandidate = (e) => {
            // Only loopback candidates leave this machine's tests.
            if (!e.candidate || !/ 127\.0\.0\.1 \d+ typ /.test(e.candidate.candidate))
                return;
            this.send({ case: 'trickle', value: { candidateInit: JSON.stringify(e.candidate), target } });
        };
        pc.oniceconnectionstatechange = () => log('ice', { identity: this.identity, connection: name,
            state: pc.iceConnectionState });
        pc.remoteSet = false;
        return pc;
    }

    join() {
        const self = new ParticipantInfo({ sid: this.sid, identity: this.identity, name: this.name,
            metadata: this.metadata, state: ParticipantInfo_State.JOINED, joinedAt: BigInt(Math.floor(Date.now() / 1000)) });
        const others = [...sessions].filter((s) => s !== this).map((s) => s.info());
        if (options.toneHz > 0) {
            others.push(new ParticipantInfo({ sid: kTone.sid, identity: kTone.identity, name: kTone.name,
                state: ParticipantInfo_State.ACTIVE, isPublisher: true,
                tracks: [new TrackInfo({ sid: kTone.track, type: TrackType.AUDIO, name: 'microphone',
                    source: TrackSource.MICROPHONE, mimeType: 'audio/opus' })].concat(options.toneVideo
                    ? [new TrackInfo({ sid: kTone.video, type: TrackType.VIDEO, name: 'camera',
                        source: TrackSource.CAMERA, mimeType: 'video/vp8', width: 320, height: 240 })]
                    : []) }));
        }
        if (this.autoSubscribe)
            others.push(...synthetic.map(syntheticInfo));
        this.send({ case: 'join', value: new JoinResponse({
            room: kRoom, participant: self, otherParticipants: others, serverVersion: '1.9.0',
            subscriberPrimary: true, pingInterval: options.pingInterval, pingTimeout: options.pingTimeout,
        }) });
        for (const other of sessions) {
            if (other !== this)
                other.send({ case: 'update', value: { participants: [self] } });
        }
        this._offerSubscriber();
    }

    info() {
        return new ParticipantInfo({ sid: this.sid, identity: this.identity, name: this.name,
            metadata: this.metadata, state: ParticipantInfo_State.ACTIVE, tracks: this.tracks.map((t) => t.info) });
    }

    // The subscriber connection: the server's own data channels and the extra participant's tone, named
    // "<participant sid>|<track sid>" as a media server names what it forwards.
    async _offerSubscriber() {
        this._watch(this.subscriber.createDataChannel('_reliable', { ordered: true }), 'subscriber');
        this._watch(this.subscriber.createDataChannel('_lossy', { ordered: false, maxRetransmits: 0 }),
            'subscriber');
        if (options.toneHz > 0) {
            this.tone = startTone(options.toneHz, 0.5);
            this.subscriber.addTrack(this.tone.track, new wrtc.MediaStream([this.tone.track]));
            this.names.set(this.tone.track.id, { stream: `${kTone.sid}|${kTone.track}`, track: kTone.track });
            if (options.toneVideo) {
                this.picture = startPicture();
                this.subscriber.addTrack(this.picture.track, new wrtc.MediaStream([this.picture.track]));
                this.names.set(this.picture.track.id, { stream: `${kTone.sid}|${kTone.video}`,
                    track: kTone.video });
            }
        }
        this.patterns = [];
        for (const participant of this.autoSubscribe ? synthetic : []) {
            for (const t of participant.tracks) {
                const pattern = t.start();
                this.patterns.push(pattern);
                this.subscriber.addTrack(pattern.track, new wrtc.MediaStream([pattern.track]));
                this.names.set(pattern.track.id, { stream: `${participant.sid}|${t.sid}`, track: t.sid });
            }
        }
        for (const other of sessions) {
            if (!this.autoSubscribe || !other.mayReceive(this))
                continue;
            for (const [sid, track] of other.received)
                this._subscribe(other, sid, track);
        }
        await this._offer();
    }

    // Offers the subscriber connection as it now is; while an offer waits for its answer, once more after it.
    async _offer() {
        if (this.offering) {
            this.offerAgain = true;
            return;
        }
        this.offering = true;
        this.offerAgain = false;
        this.inOffer = [...this.forwarded.values()].filter((f) => f.held);
        const offer = await this.subscriber.createOffer();
        await this.subscriber.setLocalDescription(offer);
        this.send({ case: 'offer', value: { type: 'offer', sdp: nameStreams(offer.sdp, this.names) } });
    }

    _answered() {
        this.offering = false;
        // Media goes out on a new line only once the far end has taken the description that names it: a
        // client may not yet be able to tell what a stream it does not know belongs to.
        const current = [...this.forwarded.values()];
        for (const held of this.inOffer.filter((f) => current.includes(f))) {
            held.held = false;
            held.sender.replaceTrack(held.track).catch((error) => log('error', { case: 'forward',
                error: String(error) }));
        }
        this.inOffer = [];
        if (this.offerAgain && sessions.has(this))
            this._offer().catch((error) => log('error', { case: 'offer', error: String(error) }));
    }

    // A published track starts arriving: every other participant is offered it and told of it.
    _forward(published, event) {
        this.received.set(published.sid, event.track);
        published.transceiver = event.transceiver;
        for (const other of sessions) {
            if (other === this || !other.autoSubscribe || !this.mayReceive(other))
                continue;
            other._subscribe(this, published.sid, event.track);
            other._offer().catch((error) => log('error', { case: 'offer', error: String(error) }));
        }
        this._announce();
    }

    // Adds `from`'s track `sid` to this subscriber connection (offered on the next negotiation): a clone of
    // what arrives, which this peer's WebRTC stack sends on as it receives it, and which can end on its own.
    _subscribe(from, sid, received) {
        const key = `${from.sid}|${sid}`;
        if (this.forwarded.has(key))
            return;
        const track = received.clone();
        const stream = new wrtc.MediaStream([track]);
        // A media server passes pictures on as they came; this peer has to encode them again, which it does
        // at half the size and frame rate, so that it keeps up beside the clients on a small machine.
        // Each on a line of its own: a track added while another is held (below) would otherwise take over
        // the held one's line, which has not sent yet.
        const sender = this.subscriber.addTransceiver(track, Object.assign({ direction: 'sendonly',
            streams: [stream] }, track.kind === 'video'
            ? { sendEncodings: [{ scaleResolutionDownBy: 2, maxFramerate: 15 }] } : {})).sender;
        sender.replaceTrack(null).catch((error) => log('error', { case: 'forward', error: String(error) }));
        this.names.set(track.id, { stream: key, track: sid });
        this.forwarded.set(key, { sender, track, held: true });
        log('forwarded', { identity: this.identity, from: from.identity, track: sid, kind: track.kind });
    }

    // Whether `to` may receive this participant's tracks under its subscription permission.
    mayReceive(to) {
        const permission = this.permission;
        if (!permission || permission.allParticipants)
            return true;
        return permission.trackPermissions.some((p) => p.participantIdentity === to.identity
            || (p.participantSid && p.participantSid === to.sid));
    }

    // A new permission: those it leaves out stop receiving this participant's tracks, those it lets in
    // (and who subscribe automatically) start.
    _permit(permission) {
        this.permission = permission;
        log('permission', { identity: this.identity, all: permission.allParticipants,
            allowed: permission.trackPermissions.map((p) => p.participantIdentity) });
        for (const other of sessions) {
            if (other === this)
                continue;
            const allowed = other.autoSubscribe && this.mayReceive(other);
            let changed = false;
            for (const [sid, track] of this.received) {
                if (allowed) {
                    if (!other.forwarded.has(`${this.sid}|${sid}`)) {
                        other._subscribe(this, sid, track);
                        changed = true;
                    }
                } else {
                    other._unsubscribe(this, sid);
                }
            }
            if (changed)
                other._offer().catch((error) => log('error', { case: 'offer', error: String(error) }));
        }
    }

    // Takes `from`'s track `sid` off this subscriber connection.
    _unsubscribe(from, sid) {
        const key = `${from.sid}|${sid}`;
        const found = this.forwarded.get(key);
        if (!found)
            return;
        this.forwarded.delete(key);
        this.names.delete(found.track.id);
        this.subscriber.removeTrack(found.sender);
        found.track.stop();
        log('unforwarded', { identity: this.identity, from: from.identity, track: sid });
        this._offer().catch((error) => log('error', { case: 'offer', error: String(error) }));
    }

    // Ends the passing on of this participant's track `sid` (unpublished, or the participant left).
    _stopForwarding(sid) {
        if (!this.received.delete(sid))
            return;
        for (const other of sessions) {
            if (other !== this)
                other._unsubscribe(this, sid);
        }
    }

    // The published track `sid` is gone: the others stop receiving it and learn it is no longer there.
    unpublish(sid) {
        const index = this.tracks.findIndex((t) => t.sid === sid);
        if (index < 0)
            return;
        const [track] = this.tracks.splice(index, 1);
        if (track.sink) {
            track.sink.stop();
            this.sinks = this.sinks.filter((sink) => sink !== track.sink);
        }
        this._stopForwarding(sid);
        log('unpublished', { identity: this.identity, track: sid, cid: track.cid });
        this._announce();
    }

    // Tracks whose transceiver the publisher turned off in its last offer are unpublished.
    _unpublishInactive() {
        for (const published of this.tracks.slice()) {
            const transceiver = published.transceiver;
            if (transceiver && (transceiver.stopped || transceiver.currentDirection === 'inactive'))
                this.unpublish(published.sid);
        }
    }

    // Tells the other participants what this one now publishes.
    _announce() {
        const info = this.info();
        for (const other of sessions) {
            if (other !== this)
                other.send({ case: 'update', value: { participants: [info] } });
        }
    }

    _watch(channel, connection) {
        channel.binaryType = 'arraybuffer';
        this.channels.push({ channel, connection });
        channel.onmessage = (e) => {
            let packet;
            try {
                packet = DataPacket.fromBinary(new Uint8Array(e.data));
            } catch (error) {
                log('bad-data', { label: channel.label, connection, error: String(error) });
                return;
            }
            const user = packet.value.case === 'user' ? packet.value.value : null;
            if (connection === 'publisher')
                this._relay(channel.label, packet);
            if (connection === 'publisher' && user)
                colleagueHears(this, user);
            log('data', Object.assign({ label: channel.label, connection, kind: DataPacket_Kind[packet.kind],
                identity: packet.participantIdentity, topic: user ? user.topic : undefined,
                value: packet.value.case }, user ? described(user.payload) : {}));
        };
    }

    // Passes a participant's packet on to the others (or those it names) on the channel of the same label,
    // with the sender's identity as this server knows it, whatever the packet claimed.
    _relay(label, packet) {
        packet.participantIdentity = this.identity;
        const to = packet.destinationIdentities;
        for (const other of sessions) {
            if (other === this || (to.length > 0 && !to.includes(other.identity)))
                continue;
            other._deliver(label, packet);
        }
    }

    _deliver(label, packet) {
        const found = this.channels.find((c) => c.connection === 'subscriber' && c.channel.label === label);
        if (!found || found.channel.readyState !== 'open') {
            log('data-not-sent', { identity: this.identity, label });
            return false;
        }
        found.channel.send(packet.toBinary());
        return true;
    }

    sendData(label, topic, payload, identity) {
        const packet = new DataPacket({
            kind: label === '_lossy' ? DataPacket_Kind.LOSSY : DataPacket_Kind.RELIABLE,
            participantIdentity: identity,
            value: { case: 'user', value: { payload: Buffer.from(payload, 'utf8'), topic } },
        });
        if (this._deliver(label, packet))
            log('data-sent', { identity: this.identity, label, topic });
    }

    async _onMessage(data) {
        let request;
        try {
            request = SignalRequest.fromBinary(new Uint8Array(data));
        } catch (error) {
            log('bad-request', { error: String(error) });
            return;
        }
        const message = request.message;
        log('request', { identity: this.identity, case: message.case, message: safeJson(request) });
        try {
            await this._handle(message);
        } catch (error) {
            log('error', { case: message.case, error: String(error && error.stack || error) });
        }
    }

    async _handle(message) {
        switch (message.case) {
        case 'offer': {
            await this.publisher.setRemoteDescription({ type: 'offer', sdp: this._readable(message.value.sdp) });
            this._flush(SignalTarget.PUBLISHER);
            const answer = await this.publisher.createAnswer();
            await this.publisher.setLocalDescription(answer);
            this.send({ case: 'answer', value: { type: 'answer', sdp: answer.sdp } });
            this._unpublishInactive();
            break;
        }
        case 'answer':
            await this.subscriber.setRemoteDescription({ type: 'answer', sdp: message.value.sdp });
            this._flush(SignalTarget.SUBSCRIBER);
            this._answered();
            break;
        case 'trickle': {
            const target = message.value.target;
            this.pending[target].push(JSON.parse(message.value.candidateInit));
            const pc = target === SignalTarget.PUBLISHER ? this.publisher : this.subscriber;
            if (pc.remoteSet)
                this._flush(target);
            break;
        }
        case 'addTrack': {
            const add = message.value;
            const info = new TrackInfo({ sid: `TR_${this.sid}_${this.tracks.length + 1}`, type: add.type,
                name: add.name, source: add.source, muted: add.muted, disableRed: add.disableRed,
                mimeType: add.type === TrackType.AUDIO ? 'audio/opus' : 'video/vp8' });
            this.tracks.push({ sid: info.sid, cid: add.cid, info });
            this.send({ case: 'trackPublished', value: { cid: add.cid, track: info } });
            break;
        }
        case 'mute': {
            const track = this.tracks.find((t) => t.sid === message.value.sid);
            if (track) {
                track.info.muted = message.value.muted;
                this._announce();
            }
            break;
        }
        case 'ping':
            if (answerPings)
                this.send({ case: 'pong', value: BigInt(Date.now()) });
            break;
        case 'pingReq':
            if (answerPings)
                this.send({ case: 'pongResp', value: { lastPingTimestamp: message.value.timestamp,
                    timestamp: BigInt(Date.now()) } });
            break;
        case 'subscriptionPermission':
            this._permit(message.value);
            break;
        case 'leave':
            this.socket.close(1000);
            break;
        default:
            break;
        }
    }

    // A participant unpublishes a track by offering its line no longer sending: the track ends, and the
    // others learn of it through a participant update.
    // Opus is "opus/48000/2" in a description; this WebRTC peer refuses a line without the channel count
    // ("OPUS/48000"), which a media server reads as Opus all the same. Such a line is completed here and
    // reported, so that the tests can tell.
    _readable(sdp) {
        const mended = sdp.replace(/^(a=rtpmap:\d+ )opus\/48000$/gim, (line, head) => {
            log('sdp-mended', { identity: this.identity, line: line.trim() });
            return `${head}opus/48000/2`;
        });
        return mended;
    }

    _flush(target) {
        const pc = target === SignalTarget.PUBLISHER ? this.publisher : this.subscriber;
        pc.remoteSet = true;
        for (const candidate of this.pending[target].splice(0))
            pc.addIceCandidate(candidate).catch((error) => log('error', { case: 'candidate', error: String(error) }));
    }

    send(message) {
        const response = new SignalResponse({ message });
        const logged = safeJson(response);
        log('response', { identity: this.identity, case: message.case, message: logged });
        if (this.socket.readyState === this.socket.OPEN)
            this.socket.send(response.toBinary());
    }

    leave(action, reason) {
        this.send({ case: 'leave', value: new LeaveRequest({
            canReconnect: action !== 'DISCONNECT', action: LeaveRequest_Action[action],
            reason: DisconnectReason[reason || 'SERVER_SHUTDOWN'] }) });
    }

    _closed(code) {
        if (!sessions.delete(this))
            return;
        log('closed', { identity: this.identity, code });
        if (this.tone)
            this.tone.stop();
        if (this.picture)
            this.picture.stop();
        for (const pattern of this.patterns || [])
            pattern.stop();
        for (const sink of this.sinks)
            sink.stop();
        for (const sid of [...this.received.keys()])
            this._stopForwarding(sid);
        for (const { track } of this.forwarded.values())
            track.stop();
        this.publisher.close();
        this.subscriber.close();
        const gone = this.info();
        gone.state = ParticipantInfo_State.DISCONNECTED;
        for (const other of sessions)
            other.send({ case: 'update', value: { participants: [gone] } });
    }
}

// ---- a colleague who talks back ----------------------------------------------------------------------

const colleague = options.colleague ? { sid: 'PA_colleague', identity: options.colleague.identity,
    name: options.colleague.name || options.colleague.identity, muted: false, tracks: [] } : null;
if (colleague) {
    colleague.info = () => new ParticipantInfo({ sid: colleague.sid, identity: colleague.identity,
        name: colleague.name, state: ParticipantInfo_State.ACTIVE, isPublisher: true,
        tracks: [new TrackInfo({ sid: 'TR_colleague_microphone', type: TrackType.AUDIO, name: 'microphone',
            source: TrackSource.MICROPHONE, mimeType: 'audio/opus', muted: colleague.muted })] });
    synthetic.push(colleague);
}

// What the colleague does with a packet `from` sent: a mute request for it mutes its microphone (every
// participant learns it), a chat line gets an answer to everyone in the room.
function colleagueHears(from, user) {
    if (!colleague)
        return;
    let message;
    try {
        message = JSON.parse(Buffer.from(user.payload).toString('utf8'));
    } catch (error) {
        return;
    }
    if (user.topic === 'quorvel-call-share' && message.t === 'mute' && message.id === colleague.identity) {
        colleague.muted = true;
        log('colleague-muted', { by: from.identity });
        for (const s of sessions)
            s.send({ case: 'update', value: { participants: [colleague.info()] } });
    } else if (user.topic === 'quorvel-call-chat' && message.t === 'chat' && typeof message.text === 'string') {
        const answer = JSON.stringify({ t: 'chat', name: colleague.name, text: `Noted: ${message.text}` });
        for (const s of sessions)
            s.sendData('_reliable', 'quorvel-call-chat', answer, colleague.identity);
    }
}

// ---- HTTP and the upgrade ----------------------------------------------------------------------------

const verifier = new TokenVerifier(options.apiKey, options.apiSecret);

function tokenOf(request, url) {
    const header = request.headers.authorization || '';
    if (header.startsWith('Bearer '))
        return { token: header.slice(7), where: 'header' };
    const query = url.searchParams.get('access_token');
    return query ? { token: query, where: 'query' } : { token: '', where: 'none' };
}

async function check(request) {
    const url = new URL(request.url, 'http://127.0.0.1');
    const { token, where } = tokenOf(request, url);
    const query = {};
    for (const [key, value] of url.searchParams)
        query[key] = key === 'access_token' ? '(token)' : value;
    const entry = { method: request.method, path: url.pathname, query, token: where,
        upgrade: (request.headers.upgrade || '').toLowerCase() === 'websocket' };
    if (url.pathname.startsWith('/rtc/v1'))
        return Object.assign(entry, { status: 404 });
    if (url.pathname !== '/rtc' && url.pathname !== '/rtc/validate')
        return Object.assign(entry, { status: 404 });
    try {
        const claims = await verifier.verify(token);
        if (!claims.video || !claims.video.roomJoin || claims.video.room !== kRoom.name || !claims.sub)
            return Object.assign(entry, { status: 403 });
        return Object.assign(entry, { status: 200, claims });
    } catch (error) {
        return Object.assign(entry, { status: 401 });
    }
}

const server = http.createServer(async (request, response) => {
    const result = await check(request);
    log('http', Object.assign({}, result, { claims: undefined }));
    response.writeHead(result.status, { 'Content-Type': 'text/plain' });
    response.end(result.status === 200 ? 'success' : 'refused');
});

const sockets = new WebSocketServer({ noServer: true });
server.on('upgrade', async (request, socket, head) => {
    const result = await check(request);
    log('http', Object.assign({}, result, { claims: undefined }));
    if (result.status !== 200 || new URL(request.url, 'http://127.0.0.1').pathname !== '/rtc') {
        socket.end(`HTTP/1.1 ${result.status} ${http.STATUS_CODES[result.status]}\r\nContent-Length: 0\r\n\r\n`);
        return;
    }
    sockets.handleUpgrade(request, socket, head, (ws) => {
        const autoSubscribe = new URL(request.url, 'http://127.0.0.1').searchParams.get('auto_subscribe') !== '0';
        const session = new Session(ws, result.claims, autoSubscribe);
        sessions.add(session);
        log('joined', { identity: session.identity, sid: session.sid });
        session.join();
    });
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
    let command;
    try {
        command = JSON.parse(line);
    } catch (error) {
        return;
    }
    if (command.cmd === 'leave') {
        for (const s of sessions)
            s.leave(command.action || 'DISCONNECT', command.reason);
    } else if (command.cmd === 'drop') {
        for (const s of sessions)
            s.socket.terminate();
    } else if (command.cmd === 'pongs') {
        answerPings = command.answer !== false;
    } else if (command.cmd === 'data') {
        for (const s of sessions)
            s.sendData(command.label, command.topic, command.payload, command.identity);
    } else if (command.cmd === 'token') {
        mint(command).then((token) => log('token', { identity: command.identity, token }),
            (error) => log('error', { case: 'token', error: String(error) }));
    } else if (command.cmd === 'speakers') {
        const everyone = synthetic.map((p) => ({ sid: p.sid, identity: p.identity }))
            .concat([...sessions].map((p) => ({ sid: p.sid, identity: p.identity })));
        const speaking = new Set(command.identities || []);
        const speakers = everyone.map((p) => ({ sid: p.sid, level: speaking.has(p.identity) ? 0.8 : 0,
            active: speaking.has(p.identity) }));
        for (const s of sessions)
            s.send({ case: 'speakersChanged', value: { speakers } });
    } else if (command.cmd === 'quit') {
        quit(0);
    }
    log('done', { cmd: command.cmd });
}).on('close', () => quit(0));

async function mint(command) {
    const grant = new AccessToken(options.apiKey, command.secret || options.apiSecret, {
        identity: command.identity, name: command.name || command.identity, ttl: command.ttl || 600,
        metadata: command.metadata || undefined });
    grant.addGrant({ roomJoin: true, room: kRoom.name });
    return grant.toJwt();
}

function quit(code) {
    for (const s of sessions)
        s.socket.terminate();
    server.close();
    setTimeout(() => process.exit(code), 50);
}

server.listen(0, '127.0.0.1', () => log('listening', { url: `http://127.0.0.1:${server.address().port}` }));
