// What the scripts here draw their cards, ratings and times from.

// A small linear congruential generator: what it draws never changes between runs.
export function make_random(seed) {
    let x = seed >>> 0;
    const next = () => {
        x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
        return x / 4294967296;
    };
    return {
        next,
        below: (n) => Math.floor(next() * n),
        pick: (weights) => {
            const total = weights.reduce((a, b) => a + b, 0);
            let r = next() * total;
            for (let i = 0; i < weights.length; ++i) {
                r -= weights[i];
                if (r < 0) return i;
            }
            return weights.length - 1;
        },
    };
}
