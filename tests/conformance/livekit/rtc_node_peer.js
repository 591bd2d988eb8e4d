// A LiveKit client SDK as a peer of the scripted media server: joins the room, sends a user packet with a
// topic on the reliable and on the lossy channel, waits for the server's packets and leaves.
//
//   node rtc_node_peer.js <server url> <access token>
//
// Prints one JSON object per line: "connected", "data" (each packet received), "left", or "failed".
'use strict';

const { Room, RoomEvent, dispose } = require('@livekit/rtc-node');

function log(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields)) + '\n');
}

async function main() {
    const [url, token] = process.argv.slice(2);
    const room = new Room();
    room.on(RoomEvent.DataReceived, (payload, participant, kind, topic) => {
        log('data', { payload: Buffer.from(payload).toString('utf8'), topic, kind,
            identity: participant ? participant.identity : '' });
    });
    room.on(RoomEvent.Disconnected, (reason) => log('disconnected', { reason }));
    await room.connect(url.replace(/^http/, 'ws'), token, { autoSubscribe: true, dynacast: false });
    log('connected', { room: room.name, identity: room.localParticipant.identity,
        remote: [...room.remoteParticipants.values()].map((p) => p.identity) });

    const encoder = new TextEncoder();
    await room.localParticipant.publishData(encoder.encode('hello reliable'), { reliable: true,
        topic: 'quorvel-call-chat' });
    await room.localParticipant.publishData(encoder.encode('hello lossy'), { reliable: false,
        topic: 'quorvel-call-share' });
    log('sent', {});

    // The test sends its own packets now and tells us to leave by closing stdin.
    await new Promise((resolve) => {
        process.stdin.on('end', resolve);
        process.stdin.on('close', resolve);
        process.stdin.resume();
    });
    await room.disconnect();
    log('left', {});
    await dispose();
}

main().then(() => process.exit(0), (error) => {
    log('failed', { message: String(error && error.stack || error) });
    process.exit(3);
});
