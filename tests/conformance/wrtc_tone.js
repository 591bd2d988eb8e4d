// A sine tone played into a WebRTC audio source of the Node peers (@roamhq/wrtc, found on NODE_PATH):
// whole 10 ms frames of 48 kHz mono, paced by the wall clock, as many as are due after a late timer.
'use strict';

const wrtc = require('@roamhq/wrtc');

const kSampleRate = 48000;
const kFrameSamples = kSampleRate / 100; // libwebrtc takes audio in 10 ms frames

// Starts `hz` at `amplitude` (0..1); gives the track it plays on and a function that stops it.
function startTone(hz, amplitude) {
    const source = new wrtc.nonstandard.RTCAudioSource();
    let phase = 0;
    let sent = 0;
    const started = Date.now();
    const timer = setInterval(() => {
        const due = Math.floor((Date.now() - started) / 10);
        for (; sent < due; ++sent) {
            const samples = new Int16Array(kFrameSamples);
            for (let i = 0; i < kFrameSamples; ++i) {
                samples[i] = Math.round(amplitude * 32767 * Math.sin(phase));
                phase += (2 * Math.PI * hz) / kSampleRate;
            }
            phase %= 2 * Math.PI;
            source.onData({ samples, sampleRate: kSampleRate, bitsPerSample: 16, channelCount: 1,
                numberOfFrames: kFrameSamples });
        }
    }, 5);
    return { track: source.createTrack(), stop: () => clearInterval(timer) };
}

module.exports = { startTone };
