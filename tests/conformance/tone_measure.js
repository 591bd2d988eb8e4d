// What the Node test peers measure of the sound they receive: the frequency of a steady tone from its
// upward zero crossings (0 without two of them) and its level (RMS, 0..1).
'use strict';

function measure(samples, sampleRate) {
    let first = -1;
    let last = -1;
    let crossings = 0;
    let sum = 0;
    for (let i = 0; i < samples.length; ++i) {
        sum += samples[i] * samples[i];
        if (i > 0 && samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    const hz = crossings < 2 ? 0 : (crossings - 1) * sampleRate / (last - first);
    return { hz, rms: Math.sqrt(sum / Math.max(1, samples.length)) };
}

module.exports = { measure };
