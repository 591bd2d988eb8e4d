// Encodes one sample of every LiveKit message the media-room client reads or writes with the protocol's
// own generated code, and checks what the client's encoding of the same samples decodes to.
//
// Prints {"event": "sample", "name", "type", "binary" (base64), "json" (the protocol's JSON form)} per
// sample, then "ready". Reads {"name", "binary"} lines on stdin and prints {"event": "checked", "name",
// "equal", "json"} for each: whether the bytes decode to exactly the sample.
'use strict';

const readline = require('readline');
const p = require('@livekit/protocol');

const track = { sid: 'TR_a1', type: p.TrackType.AUDIO, name: 'microphone', muted: true, width: 0, height: 0,
    simulcast: false, disableDtx: true, source: p.TrackSource.MICROPHONE, mimeType: 'audio/opus', mid: '2',
    stereo: true, disableRed: true, stream: 'camera' };
const participant = { sid: 'PA_a', identity: 'amira', state: p.ParticipantInfo_State.ACTIVE, tracks: [track],
    metadata: '{"role":"chair"}', joinedAt: 1797350702n, name: 'Amira Haddad', version: 7, isPublisher: true,
    kind: p.ParticipantInfo_Kind.STANDARD, disconnectReason: p.DisconnectReason.UNKNOWN_REASON };
const gone = { sid: 'PA_b', identity: 'guest_1', state: p.ParticipantInfo_State.DISCONNECTED,
    kind: p.ParticipantInfo_Kind.SIP, disconnectReason: p.DisconnectReason.PARTICIPANT_REMOVED };
const description = { type: 'offer', sdp: 'v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n' };
const trickle = { candidateInit: '{"candidate":"candidate:1 1 udp 2122063615 127.0.0.1 41935 typ host",'
    + '"sdpMid":"0","sdpMLineIndex":0}', target: p.SignalTarget.SUBSCRIBER, final: true };

const request = (c, value) => ({ type: 'SignalRequest', value: new p.SignalRequest({ message: { case: c, value } }) });
const response = (c, value) => ({ type: 'SignalResponse', value: new p.SignalResponse({ message: { case: c, value } }) });

const samples = {
    'request offer': request('offer', description),
    'request answer': request('answer', { type: 'answer', sdp: description.sdp }),
    'request trickle': request('trickle', trickle),
    'request add track': request('addTrack', { cid: 'mic-7f3a', name: 'microphone', type: p.TrackType.AUDIO,
        width: 1280, height: 720, muted: true, disableDtx: true, source: p.TrackSource.SCREEN_SHARE,
        sid: 'TR_old', stereo: true, disableRed: true, stream: 'screen' }),
    'request mute': request('mute', { sid: 'TR_a1', muted: true }),
    'request leave': request('leave', { canReconnect: false, reason: p.DisconnectReason.CLIENT_INITIATED,
        action: p.LeaveRequest_Action.DISCONNECT }),
    'request subscription permission': request('subscriptionPermission', { allParticipants: false,
        trackPermissions: [{ participantSid: 'PA_a', allTracks: false, trackSids: ['TR_s1', 'TR_s2'],
            participantIdentity: 'amira' }] }),
    'request ping': request('ping', 1797350702506n),
    'request ping req': request('pingReq', { timestamp: 1797350702506n, rtt: 12n }),
    'response join': response('join', { room: { sid: 'RM_1', name: 'board', metadata: 'm', numParticipants: 3,
        activeRecording: true }, participant, otherParticipants: [participant, gone], serverVersion: '1.9.0',
        iceServers: [{ urls: ['turn:127.0.0.1:3478?transport=udp', 'stun:127.0.0.1:3478'], username: 'u',
            credential: 'c' }], subscriberPrimary: true, alternativeUrl: 'wss://127.0.0.1:7881',
        serverRegion: 'local', pingTimeout: 15, pingInterval: 5 }),
    'response answer': response('answer', { type: 'answer', sdp: description.sdp }),
    'response offer': response('offer', description),
    'response trickle': response('trickle', Object.assign({}, trickle, { target: p.SignalTarget.PUBLISHER })),
    'response update': response('update', { participants: [participant, gone] }),
    'response track published': response('trackPublished', { cid: 'mic-7f3a', track }),
    'response leave': response('leave', { canReconnect: true, reason: p.DisconnectReason.SERVER_SHUTDOWN,
        action: p.LeaveRequest_Action.RECONNECT }),
    'response mute': response('mute', { sid: 'TR_a1', muted: true }),
    'response speakers changed': response('speakersChanged', { speakers: [{ sid: 'PA_a', level: 0.5,
        active: true }, { sid: 'PA_b', level: 0, active: false }] }),
    'response refresh token': response('refreshToken', 'eyJhbGciOiJIUzI1NiJ9.e30.c2ln'),
    'response track unpublished': response('trackUnpublished', { trackSid: 'TR_a1' }),
    'response pong': response('pong', 1797350702506n),
    'response pong resp': response('pongResp', { lastPingTimestamp: 1797350702506n, timestamp: 1797350702519n }),
    'data reliable': { type: 'DataPacket', value: new p.DataPacket({ kind: p.DataPacket_Kind.RELIABLE,
        participantIdentity: 'amira', destinationIdentities: ['bilal', 'chen'],
        value: { case: 'user', value: { payload: new Uint8Array([0x7b, 0x7d, 0x00, 0xff]), topic: 'quorvel-call-chat' } } }) },
    'data lossy without topic': { type: 'DataPacket', value: new p.DataPacket({ kind: p.DataPacket_Kind.LOSSY,
        value: { case: 'user', value: { payload: new TextEncoder().encode('bye') } } }) },
};

function log(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields)) + '\n');
}

for (const [name, { type, value }] of Object.entries(samples))
    log('sample', { name, type, binary: Buffer.from(value.toBinary()).toString('base64'), json: value.toJson() });
log('ready', { count: Object.keys(samples).length });

readline.createInterface({ input: process.stdin }).on('line', (line) => {
    if (!line.trim())
        return;
    const { name, binary } = JSON.parse(line);
    const sample = samples[name];
    const decoded = sample.value.getType().fromBinary(Buffer.from(binary, 'base64'));
    log('checked', { name, equal: decoded.equals(sample.value), json: decoded.toJson() });
}).on('close', () => process.exit(0));
