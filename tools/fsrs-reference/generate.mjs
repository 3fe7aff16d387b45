// Writes the reference traces that tests/learning/fsrs_test.cpp replays: what the published
// FSRS-6 scheduler (the ts-fsrs package, version pinned in package.json) does with its default
// settings and fuzz off, review by review, for a set of cards rated and timed in many ways;
// and the same with fitted weights.
//
//   cd tools/fsrs-reference && npm ci && node generate.mjs
//
// writes ../../tests/learning/fsrs_reference_traces.tsv and fsrs_reference_fuzz_ranges.tsv, and
// fsrs_reference_traces_fitted.tsv: the same cards with the weights the reference optimiser
// fitted to one of the learners of fit.mjs (run that first).
// Everything is drawn from a fixed seed, so a second run writes the same bytes.
//
// Every review falls between 04:00 and 24:00 UTC, so that a learner's day beginning at 4 a.m.
// (with the clock on UTC) is the reference's calendar day in UTC.

import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { make_random } from './random.mjs';
import {
    createEmptyCard,
    fsrs,
    generatorParameters,
    get_fuzz_range,
    Rating,
} from 'ts-fsrs';

const here = dirname(fileURLToPath(import.meta.url));
const out_dir = join(here, '..', '..', 'tests', 'learning');
const version = JSON.parse(
    readFileSync(join(here, 'node_modules', 'ts-fsrs', 'package.json'), 'utf8'),
).version;

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const CARDS = 32;
const REVIEWS = 30;
// The learner of fsrs_fit_reference.tsv whose fitted weights the second traces use.
const FITTED_LEARNER = 'slow';

// A review time moved out of 00:00-04:00 UTC to later that morning, never earlier.
function within_day(time, random) {
    const hour = new Date(time).getUTCHours();
    if (hour >= 4) return time;
    const midnight = time - (time % DAY);
    return midnight + 4 * HOUR + random.below(6 * 60) * MINUTE + random.below(60) * 1000;
}

// How each card is rated: weights of Again, Hard, Good, Easy, or a fixed cycle.
const RATINGS = [Rating.Again, Rating.Hard, Rating.Good, Rating.Easy];
const rating_plans = [
    { cycle: [Rating.Good] },
    { cycle: [Rating.Again] },
    { cycle: [Rating.Hard] },
    { cycle: [Rating.Easy] },
    { cycle: [Rating.Good, Rating.Again] },
    { cycle: [Rating.Hard, Rating.Good, Rating.Good, Rating.Again] },
    { cycle: [Rating.Easy, Rating.Again, Rating.Hard] },
    { cycle: [Rating.Again, Rating.Again, Rating.Good, Rating.Good, Rating.Easy] },
    { weights: [1, 1, 1, 1] },
    { weights: [1, 1, 4, 1] },
    { weights: [3, 2, 2, 1] },
    { weights: [1, 3, 3, 1] },
    { weights: [0, 1, 5, 2] },
    { weights: [2, 0, 5, 0] },
    { cycle: [Rating.Good, Rating.Hard, Rating.Good, Rating.Again, Rating.Good, Rating.Hard,
        Rating.Hard, Rating.Good, Rating.Good] },
    { cycle: [Rating.Again, Rating.Good, Rating.Easy, Rating.Again, Rating.Again, Rating.Hard,
        Rating.Good, Rating.Good] },
];

// When each next review comes, from the card's last review and due time.
const timing_plans = [
    'on_time',
    'on_time',
    'mixed',
    'mixed',
    'mixed',
    'same_day',
    'early',
    'late',
    'very_late',
];

function next_time(plan, card, prev, random) {
    const due = card.due.getTime();
    const last = card.last_review ? card.last_review.getTime() : prev;
    let kind = plan;
    if (plan === 'mixed') {
        kind = ['on_time', 'same_day', 'early', 'late', 'very_late'][random.pick([4, 3, 2, 2, 1])];
    }
    let time;
    switch (kind) {
        case 'on_time':
            time = due + random.below(30) * MINUTE;
            break;
        case 'same_day':
            time = prev + (1 + random.below(180)) * MINUTE;
            break;
        case 'early':
            time = last + Math.floor((due - last) * (0.1 + 0.8 * random.next()));
            break;
        case 'late':
            time = due + (1 + random.below(10)) * DAY + random.below(600) * MINUTE;
            break;
        case 'very_late':
            time = due + (30 + random.below(1500)) * DAY + random.below(600) * MINUTE;
            break;
    }
    time = within_day(Math.max(time, prev + 1000), random);
    return time;
}

const state_name = (s) => ['new', 'learning', 'review', 'relearning'][s];
const number = (x) => String(x);

// The traces of the scheduler with weights w (the defaults when none), written to `file`.
function write_traces(file, what, w) {
    const f = fsrs(generatorParameters({ enable_fuzz: false, w }));
    const params = f.parameters;
    const lines = [];
    lines.push(`# FSRS-6 reference traces from ts-fsrs ${version}: ${what}, fuzz off.`);
    lines.push(
        `# request_retention ${params.request_retention}, maximum_interval ${params.maximum_interval},` +
            ` learning_steps ${params.learning_steps.join(' ')},` +
            ` relearning_steps ${params.relearning_steps.join(' ')}, w ${params.w.join(' ')}`,
    );
    lines.push('# Inputs: card, review (0-based), time_ms, rating (1 Again .. 4 Easy).');
    lines.push('# Before the review: retrievability at time_ms (the reference\'s, unrounded).');
    lines.push(
        '# After it: state, step, stability, difficulty, due_ms, scheduled_days, elapsed_days,' +
            ' reps, lapses, last_review_ms.',
    );
    lines.push(
        [
            'card', 'review', 'time_ms', 'rating', 'retrievability', 'state', 'step', 'stability',
            'difficulty', 'due_ms', 'scheduled_days', 'elapsed_days', 'reps', 'lapses',
            'last_review_ms',
        ].join('\t'),
    );

    for (let id = 0; id < CARDS; ++id) {
        const random = make_random(0x7e1f1c + id * 7919);
        const ratings = rating_plans[id % rating_plans.length];
        const timing = timing_plans[id % timing_plans.length];
        // Cards start on different days of 2024-2025, between 04:00 and 23:00 UTC.
        let time = Date.UTC(2024, 0, 1) + random.below(600) * DAY + (4 + random.below(19)) * HOUR +
            random.below(3600) * 1000;
        let card = createEmptyCard(new Date(time));
        for (let n = 0; n < REVIEWS; ++n) {
            if (n > 0) time = next_time(timing, card, time, random);
            const rating = ratings.cycle
                ? ratings.cycle[n % ratings.cycle.length]
                : RATINGS[random.pick(ratings.weights)];
            const now = new Date(time);
            const retrievability = f.get_retrievability(card, now, false);
            card = f.next(card, now, rating).card;
            lines.push(
                [
                    id, n, time, rating, number(retrievability), state_name(card.state),
                    card.learning_steps, number(card.stability), number(card.difficulty),
                    card.due.getTime(), card.scheduled_days, card.elapsed_days, card.reps,
                    card.lapses, card.last_review.getTime(),
                ].join('\t'),
            );
        }
    }
    writeFileSync(join(out_dir, file), lines.join('\n') + '\n');
}

write_traces('fsrs_reference_traces.tsv', 'default parameters');
// The same cards with the weights the reference optimiser fitted to a learner (fit.mjs), to
// show a fitted learner's intervals are FSRS-6's too.
const fitted = readFileSync(join(out_dir, 'fsrs_fit_reference.tsv'), 'utf8')
    .split('\n')
    .map((line) => line.split('\t'))
    .find((cells) => cells[0] === FITTED_LEARNER);
write_traces(
    'fsrs_reference_traces_fitted.tsv',
    `the weights the reference optimiser fitted to the learner "${FITTED_LEARNER}"`,
    fitted[10].split(',').map(Number),
);


// The fuzz ranges: the bounds a fuzzed interval is drawn from, by interval, days elapsed and
// the maximum interval, over the edges of the reference's three bands (2.5, 7, 20 days). The
// scheduler fuzzes whole intervals (rounded and clamped first), so only those are asked.
const fuzz = [];
fuzz.push(`# FSRS fuzz ranges from ts-fsrs ${version} (get_fuzz_range).`);
fuzz.push(['interval', 'elapsed_days', 'maximum_interval', 'min_ivl', 'max_ivl'].join('\t'));
const intervals = [
    3, 4, 5, 6, 7, 8, 9, 10, 13, 19, 20, 21, 22, 30, 45, 60, 99, 100, 101, 250, 365, 1000, 3650,
    36499, 36500,
];
for (const interval of intervals) {
    for (const elapsed of new Set([0, 1, interval - 1, interval, interval + 3, 400])) {
        for (const maximum of [36500, 100, 5]) {
            const { min_ivl, max_ivl } = get_fuzz_range(interval, elapsed, maximum);
            fuzz.push([interval, elapsed, maximum, min_ivl, max_ivl].join('\t'));
        }
    }
}
writeFileSync(join(out_dir, 'fsrs_reference_fuzz_ranges.tsv'), fuzz.join('\n') + '\n');
