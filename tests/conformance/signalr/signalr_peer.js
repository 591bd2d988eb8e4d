// Drives the official SignalR JavaScript client against a hub of the test organisation server and
// reports every step as one JSON line on stdout, for tst_signalr_conformance to assert on.
//
//   node signalr_peer.js <hub url> <WebSockets|LongPolling|Any> <access token>
//
// The client answers "Multiply" (a client result), reacts to "Notify" by invoking "Add" and "Fail",
// and stops when the server sends "Stop". It reconnects on its own after the server drops it.
'use strict';

const signalR = require('@microsoft/signalr');

const [hubUrl, transportName, token] = process.argv.slice(2);

function report(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields || {})) + '\n');
}

const transports = {
    WebSockets: signalR.HttpTransportType.WebSockets,
    LongPolling: signalR.HttpTransportType.LongPolling,
    Any: signalR.HttpTransportType.WebSockets | signalR.HttpTransportType.LongPolling,
};

const connection = new signalR.HubConnectionBuilder()
    .withUrl(hubUrl, { transport: transports[transportName], accessTokenFactory: () => token })
    .withAutomaticReconnect([0, 100, 200, 500, 1000])
    .configureLogging(signalR.LogLevel.Warning)
    .build();

connection.on('Notify', async (text, number) => {
    report('notified', { args: [text, number] });
    try {
        const sum = await connection.invoke('Add', number, 1);
        report('added', { result: sum });
    } catch (e) {
        report('addFailed', { message: String(e && e.message) });
    }
    try {
        await connection.invoke('Fail', text);
        report('failDidNotFail');
    } catch (e) {
        report('failed', { message: String(e && e.message) });
    }
});

connection.on('Multiply', (a, b) => {
    report('multiplyCalled', { args: [a, b] });
    return a * b;
});

connection.on('Stop', async () => {
    report('stopping');
    await connection.stop();
});

connection.onreconnecting((error) => report('reconnecting', { message: String(error && error.message) }));
connection.onreconnected((connectionId) => report('reconnected', { connectionId }));
connection.onclose((error) => {
    report('closed', { message: error ? String(error.message) : '' });
    process.exit(error ? 3 : 0);
});

connection.start().then(
    () => report('started', { connectionId: connection.connectionId }),
    (error) => {
        report('startFailed', { message: String(error && error.message) });
        process.exit(2);
    });
