// A participant of the audio-only meeting mesh under Node, for tst_audio_mesh_conformance and the demo:
// the official SignalR client on the organisation's "/hubs/audio-meeting" and a WebRTC implementation.
// It joins a meeting's room, offers to everyone already there, answers those who come later, plays a
// tone, measures what each of the others sends, mutes and leaves on command.
//
//   node audio_mesh_peer.js <hub url> <token> <meeting id> <display name> <tone Hz> <amplitude 0..1>
//
// Lines it reads on stdin (a "type" each):
//   {"type":"measure","ms":n}    -> {"event":"measured","peers":{<peer id>:{"frequency":Hz,"rms":0..1}}}
//   {"type":"mute","muted":b}    silences (or resumes) its tone and tells the room
//   {"type":"retone","peerId":id,"hz":n}  offers that peer again with a second track that plays `hz` at once
//   {"type":"leave"}             leaves the room, ends its connection and the process
// Lines it writes (an "event" each): "joined", "peer", "left", "state", "track", "measured", "muted",
// "retoned", "error".
'use strict';

const readline = require('readline');
const signalR = require('@microsoft/signalr');
const wrtc = require('@roamhq/wrtc');
const { startTone } = require('../wrtc_tone.js');
const { measure } = require('../tone_measure.js');
const { RTCAudioSink } = wrtc.nonstandard;

const [hubUrl, token, meetingId, displayName, toneText, amplitudeText] = process.argv.slice(2);
const tone = Number(toneText || 660);
const amplitude = Number(amplitudeText || 0.5);

function report(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields || {})) + '\n');
}
function fail(e) {
    report('error', { message: String((e && e.message) || e) });
}

const player = startTone(tone, amplitude);
const stream = new wrtc.MediaStream([player.track]);
const extraPlayers = [];
let selfPeerId = '';
let muted = false;
let leaving = false;
// peer id -> { pc, received (samples while measuring), rate, sinks }
const peers = new Map();

const hub = new signalR.HubConnectionBuilder()
    .withUrl(hubUrl, { accessTokenFactory: () => token })
    .configureLogging(signalR.LogLevel.None)
    .build();

function relay(method, fields) {
    hub.invoke(method, Object.assign({ meetingId }, fields)).catch(fail);
}

function connectionFor(peerId) {
    let peer = peers.get(peerId);
    if (peer)
        return peer;
    const pc = new wrtc.RTCPeerConnection({ iceServers: [] });
    peer = { pc, received: null, rate: 48000, sinks: [] };
    peers.set(peerId, peer);
    pc.addTrack(player.track, stream);
    pc.onicecandidate = (e) => {
        // Loopback only: the others run on this machine.
        if (e.candidate && e.candidate.candidate.includes(' 127.0.0.1 '))
            relay('RelayIce', { toPeerId: peerId, candidate: e.candidate.candidate, sdpMid: e.candidate.sdpMid || '',
                                sdpMLineIndex: e.candidate.sdpMLineIndex || 0 });
    };
    pc.onconnectionstatechange = () => report('state', { peerId, state: pc.connectionState });
    pc.ontrack = (e) => {
        report('track', { peerId, trackId: e.track.id });
        const sink = new RTCAudioSink(e.track);
        peer.sinks.push(sink);
        sink.ondata = (frame) => {
            if (!peer.received)
                return;
            peer.rate = frame.sampleRate;
            const channels = frame.channelCount || 1;
            for (let i = 0; i < frame.samples.length; i += channels)
                peer.received.push(frame.samples[i] / 32768);
        };
    };
    return peer;
}

async function offer(peerId) {
    const { pc } = connectionFor(peerId);
    await pc.setLocalDescription(await pc.createOffer());
    relay('RelaySdp', { toPeerId: peerId, sdpType: 'offer', sdp: pc.localDescription.sdp });
}

function close(peerId) {
    const peer = peers.get(peerId);
    if (!peer)
        return;
    peers.delete(peerId);
    peer.sinks.forEach((s) => s.stop());
    peer.pc.close();
}

hub.on('audioPeerJoined', (info) => {
    const peer = (info && info.peer) || info || {};
    if (peer.peerId && peer.peerId !== selfPeerId) {
        connectionFor(peer.peerId);
        report('peer', { peerId: peer.peerId });
    }
});
hub.on('audioPeerLeft', (info) => {
    close(info.peerId);
    report('left', { peerId: info.peerId });
});
hub.on('audioSdp', async (m) => {
    try {
        const { pc } = connectionFor(m.fromPeerId);
        await pc.setRemoteDescription({ type: String(m.sdpType).toLowerCase(), sdp: m.sdp });
        if (String(m.sdpType).toLowerCase() === 'offer') {
            await pc.setLocalDescription(await pc.createAnswer());
            relay('RelaySdp', { toPeerId: m.fromPeerId, sdpType: 'answer', sdp: pc.localDescription.sdp });
        }
    } catch (e) {
        fail(e);
    }
});
hub.on('audioIce', async (m) => {
    const peer = peers.get(m.fromPeerId);
    if (!peer)
        return;
    try {
        await peer.pc.addIceCandidate({ candidate: m.candidate, sdpMid: m.sdpMid, sdpMLineIndex: m.sdpMLineIndex });
    } catch (e) {
        // A candidate this side cannot use is skipped.
    }
});
hub.on('audioMuteChanged', () => {});

const commands = {
    measure(m) {
        peers.forEach((peer) => { peer.received = []; });
        setTimeout(() => {
            const heard = {};
            peers.forEach((peer, peerId) => {
                heard[peerId] = measure(peer.received || [], peer.rate);
                heard[peerId] = { frequency: heard[peerId].hz, rms: heard[peerId].rms };
                peer.received = null;
            });
            report('measured', { peers: heard });
        }, m.ms || 1000);
    },
    async mute(m) {
        muted = !!m.muted;
        player.track.enabled = !muted;
        await hub.invoke('UpdateMute', { meetingId, isMuted: muted });
        report('muted', { muted });
    },
    async retone(m) {
        const peer = peers.get(m.peerId);
        if (!peer)
            throw new Error('no such peer ' + m.peerId);
        const extra = startTone(m.hz, amplitude);
        extraPlayers.push(extra);
        peer.pc.addTrack(extra.track, new wrtc.MediaStream([extra.track]));
        await offer(m.peerId);
        report('retoned', { peerId: m.peerId, trackId: extra.track.id });
    },
    async leave() {
        leaving = true;
        try {
            await hub.invoke('LeaveAudioRoom', { meetingId });
        } catch (e) {
            fail(e);
        }
        await shutdown();
    },
};

async function shutdown() {
    for (const peerId of [...peers.keys()])
        close(peerId);
    player.stop();
    extraPlayers.forEach((p) => p.stop());
    await hub.stop().catch(() => {});
    process.exit(0);
}

(async () => {
    try {
        await hub.start();
        const roster = await hub.invoke('JoinAudioRoom', { meetingId, sessionDayId: '', displayName });
        selfPeerId = roster.selfPeerId || '';
        const existing = (roster.existingPeers || []).filter((p) => p && p.peerId && p.peerId !== selfPeerId);
        report('joined', { selfPeerId, peers: existing.map((p) => p.peerId) });
        for (const p of existing)
            await offer(p.peerId);
    } catch (e) {
        fail(e);
        process.exit(1);
    }
})();

readline.createInterface({ input: process.stdin }).on('line', async (line) => {
    let message;
    try {
        message = JSON.parse(line);
    } catch (e) {
        return fail(e);
    }
    const command = commands[message.type];
    if (!command)
        return fail('unknown command ' + message.type);
    try {
        await command(message);
    } catch (e) {
        fail(e);
    }
});
// The end of its input ends it too, unless a leave is already on its way.
process.stdin.on('end', () => {
    if (!leaving)
        shutdown();
});
