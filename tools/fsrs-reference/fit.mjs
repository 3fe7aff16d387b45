// Writes the histories that tests/learning/optimizer_test.cpp fits, with what the published
// FSRS-6 optimiser (fsrs-rs, through its Node bindings @open-spaced-repetition/binding, version
// pinned in package.json) makes of them:
//
//   cd tools/fsrs-reference && npm ci && node fit.mjs [path/to/trelvik_bench]
//
// Each history is a synthetic learner whose memory follows FSRS-6 with weights of its own (not
// the defaults): every card is scheduled as Trelvik schedules it (ts-fsrs, default weights,
// fuzz on, steps of 1 and 10 minutes, relearning 10 minutes), answered on time or late, and
// recalled with the chance that the learner's own weights give for the learner's days since
// its last answer; a recalled card is rated Hard, Good or Easy, a forgotten one Again. The
// learner's memory then moves on by the same weights. Everything is drawn from fixed seeds,
// so a second run writes the same histories (the reference's timings change).
//
// Writes to ../../tests/learning/:
//   fsrs_fit_<learner>.tsv   each history: one line per answer in time order, the seconds
//                            after the answer before it (the first: after 2024-01-01 00:00
//                            UTC), the card and the rating; the clock is UTC, so a learner's
//                            day begins at 04:00 UTC
//   fsrs_fit_reference.tsv   per learner: its answers and the reviews scored, the reference's
//                            fitted weights, its time, and its own evaluation (recency
//                            weighted log loss and RMSE(bins)) of the default and the fitted
//                            weights; the learner's true weights
//
// With the path of a built trelvik_bench, it also times Trelvik's optimiser on the largest
// history in the same run (its benchmark "optimize_fit") and writes both times to
// fsrs_fit_timing.tsv.

import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
    computeParameters,
    FSRSBinding,
    FSRSBindingItem,
    FSRSBindingReview,
} from '@open-spaced-repetition/binding';
import { createEmptyCard, default_w, fsrs, generatorParameters } from 'ts-fsrs';
import { make_random } from './random.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const out_dir = join(here, '..', '..', 'tests', 'learning');
const version_of = (name) =>
    JSON.parse(readFileSync(join(here, 'node_modules', name, 'package.json'), 'utf8')).version;
const binding_version = version_of('@open-spaced-repetition/binding');
const ts_fsrs_version = version_of('ts-fsrs');

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const START = Date.UTC(2024, 0, 1);
const DAY_START = 4 * HOUR;

// The learner's day of a time on the clock of UTC: days since 1970, each from 04:00.
const learner_day = (time) => Math.floor((time - DAY_START) / DAY);

// Weights of a learner: the defaults, some of them changed.
const weights_with = (changes) => {
    const w = [...default_w];
    for (const [i, value] of Object.entries(changes)) w[Number(i)] = value;
    return w;
};

// The learners. first: the chances of Again, Hard, Good, Easy at a card's first answer;
// passed: of Hard, Good, Easy when a card is recalled; late: the chance that an answer comes
// days after its due time, and at most how many; retention: what the learner's schedule asks.
const learners = [
    {
        name: 'quick',
        seed: 11,
        cards: 420,
        days: 200,
        retention: 0.9,
        first: [0.2, 0.1, 0.6, 0.1],
        passed: [0.1, 0.8, 0.1],
        late: [0.25, 6],
        w: weights_with({ 0: 1.2, 1: 3.1, 2: 6.8, 3: 18.0, 4: 5.6, 8: 2.3, 9: 0.12, 10: 0.95, 20: 0.3 }),
    },
    {
        name: 'slow',
        seed: 23,
        cards: 380,
        days: 240,
        retention: 0.9,
        first: [0.45, 0.15, 0.35, 0.05],
        passed: [0.2, 0.75, 0.05],
        late: [0.35, 12],
        w: weights_with({ 0: 0.05, 1: 0.3, 2: 0.9, 3: 3.0, 4: 8.5, 6: 2.2, 8: 1.3, 9: 0.3, 10: 1.2, 11: 0.9, 13: 0.35, 20: 0.5 }),
    },
    {
        name: 'steady',
        seed: 37,
        cards: 360,
        days: 300,
        retention: 0.85,
        first: [0.25, 0.15, 0.5, 0.1],
        passed: [0.15, 0.7, 0.15],
        late: [0.15, 4],
        w: weights_with({ 5: 0.55, 7: 0.02, 8: 1.6, 9: 0.25, 14: 1.2, 15: 0.45, 16: 2.4, 20: 0.4 }),
    },
    {
        name: 'crammer',
        seed: 41,
        cards: 300,
        days: 150,
        retention: 0.95,
        first: [0.3, 0.2, 0.4, 0.1],
        passed: [0.25, 0.65, 0.1],
        late: [0.5, 20],
        w: weights_with({ 0: 0.3, 2: 3.2, 8: 2.4, 9: 0.05, 10: 0.6, 12: 0.12, 17: 0.9, 18: 0.3, 19: 0.2, 20: 0.6 }),
    },
    {
        name: 'large',
        seed: 53,
        cards: 11500,
        days: 365,
        retention: 0.9,
        first: [0.25, 0.1, 0.55, 0.1],
        passed: [0.12, 0.78, 0.1],
        late: [0.25, 8],
        answers: 100000,
        w: weights_with({ 0: 0.5, 1: 2.0, 2: 4.5, 3: 14.0, 4: 6.0, 8: 1.9, 10: 0.9, 13: 0.4, 20: 0.3 }),
    },
];

// The answers of one learner, in time order: { time, card, rating }.
function simulate(learner) {
    const random = make_random(learner.seed * 7919 + 1);
    const scheduler = fsrs(
        generatorParameters({ request_retention: learner.retention, enable_fuzz: true }),
    );
    const memory = fsrs(generatorParameters({ w: learner.w, enable_fuzz: false }));
    const end = START + learner.days * DAY;
    const answers = [];
    for (let card = 0; card < learner.cards; ++card) {
        // New cards come over the first two thirds of the time, in the day's waking hours.
        const first_day = Math.floor((card * learner.days * 2) / (3 * learner.cards));
        let time = START + first_day * DAY + 7 * HOUR + random.below(14 * 3600) * 1000;
        let scheduled = createEmptyCard(new Date(time));
        let state = null;
        let last = 0;
        while (time < end) {
            let rating;
            if (state === null) {
                rating = 1 + random.pick(learner.first);
            } else {
                // The chance of recall: by whole learner's days, or by the hours since the
                // last answer on the same day.
                const days = learner_day(time) - learner_day(last);
                const elapsed = days > 0 ? days : (time - last) / DAY;
                const recall = memory.forgetting_curve(elapsed, state.stability);
                rating = random.next() < recall ? 2 + random.pick(learner.passed) : 1;
            }
            answers.push({ time, card, rating });
            const days = state === null ? 0 : learner_day(time) - learner_day(last);
            state = memory.next_state(state, days, rating);
            scheduled = scheduler.next(scheduled, new Date(time), rating).card;
            last = time;
            time = scheduled.due.getTime();
            if (random.next() < learner.late[0]) {
                time += (1 + random.below(learner.late[1])) * DAY + random.below(6 * HOUR);
            } else {
                time += random.below(40 * MINUTE);
            }
            time = Math.round(Math.max(time, last + MINUTE) / 1000) * 1000;
        }
    }
    answers.sort((a, b) => a.time - b.time || a.card - b.card);
    return learner.answers ? answers.slice(0, learner.answers) : answers;
}

// The reference's items: for every answer a day or more after its card's answer before (a
// review scored), the card's answers up to it, in time order.
function items_of(answers) {
    const reviews = new Map();
    const items = [];
    for (const { time, card, rating } of answers) {
        let seen = reviews.get(card);
        const delta = seen ? learner_day(time) - seen.last_day : 0;
        if (!seen) {
            seen = { list: [], last_day: 0 };
            reviews.set(card, seen);
        }
        seen.list.push(new FSRSBindingReview(rating, delta));
        seen.last_day = learner_day(time);
        if (delta > 0) items.push(new FSRSBindingItem(seen.list.slice()));
    }
    return items;
}

// The mean log loss of weights w over every review scored, each counted once, the memory of
// each card followed by ts-fsrs (FSRS-6 with w, its same-day terms on).
function log_loss(answers, w) {
    const model = fsrs(generatorParameters({ w, enable_fuzz: false }));
    const cards = new Map();
    let sum = 0;
    let count = 0;
    for (const { time, card, rating } of answers) {
        const seen = cards.get(card);
        const delta = seen ? learner_day(time) - seen.last_day : 0;
        if (delta > 0) {
            const r = model.forgetting_curve(delta, seen.state.stability);
            sum -= Math.log(rating > 1 ? r : 1 - r);
            ++count;
        }
        cards.set(card, {
            state: model.next_state(seen ? seen.state : null, delta, rating),
            last_day: learner_day(time),
        });
    }
    return sum / count;
}

function history_text(learner, answers) {
    const lines = [];
    lines.push(
        `# A learner ("${learner.name}") whose memory follows FSRS-6 with the weights ` +
            `${learner.w.join(', ')}, scheduled by ts-fsrs ${ts_fsrs_version} ` +
            `(default weights, retention ${learner.retention}, fuzz on).`,
    );
    lines.push('# seconds after the answer before (the first: after 2024-01-01 00:00 UTC), card, rating');
    lines.push(['seconds', 'card', 'rating'].join('\t'));
    let before = START;
    for (const { time, card, rating } of answers) {
        lines.push([(time - before) / 1000, card, rating].join('\t'));
        before = time;
    }
    return lines.join('\n') + '\n';
}

const options = { enableShortTerm: true, numRelearningSteps: 1 };
const summary = [];
summary.push(
    `# FSRS-6 fits by the reference optimiser (@open-spaced-repetition/binding ${binding_version}):` +
        ' enableShortTerm true, numRelearningSteps 1.',
);
summary.push(
    '# learner, answers, reviews scored, fit_ms (the fastest of three fits); the log loss of' +
        ' the default and of the reference\'s weights over every review scored, each once, by' +
        ` ts-fsrs ${ts_fsrs_version}; the reference's own evaluation of both (its log loss and` +
        ' RMSE(bins), recency weighted, its unusual cards left out); the reference\'s weights and' +
        ' the learner\'s true weights (comma-separated)',
);
summary.push(
    [
        'learner', 'answers', 'reviews', 'fit_ms', 'default_log_loss', 'reference_log_loss',
        'own_default_log_loss', 'own_default_rmse_bins', 'own_reference_log_loss',
        'own_reference_rmse_bins', 'reference_weights', 'true_weights',
    ].join('\t'),
);

let largest = null;
for (const learner of learners) {
    const answers = simulate(learner);
    writeFileSync(join(out_dir, `fsrs_fit_${learner.name}.tsv`), history_text(learner, answers));
    const items = items_of(answers);
    let weights = null;
    let fastest = Infinity;
    for (let run = 0; run < 3; ++run) {
        const started = performance.now();
        weights = await computeParameters(items, options);
        fastest = Math.min(fastest, performance.now() - started);
    }
    const by_default = new FSRSBinding([...default_w]).evaluate(items);
    const by_reference = new FSRSBinding(weights).evaluate(items);
    summary.push(
        [
            learner.name, answers.length, items.length, Math.round(fastest),
            log_loss(answers, [...default_w]), log_loss(answers, weights), by_default.logLoss,
            by_default.rmseBins, by_reference.logLoss, by_reference.rmseBins, weights.join(','),
            learner.w.join(','),
        ].join('\t'),
    );
    console.log(
        `${learner.name}: ${answers.length} answers, ${items.length} reviews scored, ` +
            `fitted in ${Math.round(fastest)} ms; log loss ${by_default.logLoss.toFixed(4)} ` +
            `with the defaults, ${by_reference.logLoss.toFixed(4)} fitted`,
    );
    if (!largest || answers.length > largest.answers) {
        largest = { name: learner.name, answers: answers.length, ms: fastest };
    }
}
writeFileSync(join(out_dir, 'fsrs_fit_reference.tsv'), summary.join('\n') + '\n');

// Trelvik's optimiser on the largest history, in the same run.
const bench = process.argv[2];
if (bench) {
    const report = JSON.parse(
        execFileSync(bench, [
            '--benchmark_filter=optimize_fit/100000',
            '--benchmark_format=json',
            '--benchmark_repetitions=3',
        ]).toString(),
    );
    const runs = report.benchmarks.filter((b) => b.run_type === 'iteration');
    const trelvik_ms = Math.min(...runs.map((b) => b.real_time));
    const timing = [
        `# The reference optimiser and Trelvik's on the history "${largest.name}"` +
            ` (${largest.answers} answers), the fastest of three runs each, on one machine in one run.`,
        ['history', 'answers', 'reference_ms', 'trelvik_ms', 'ratio'].join('\t'),
        [
            largest.name, largest.answers, Math.round(largest.ms), Math.round(trelvik_ms),
            (trelvik_ms / largest.ms).toFixed(2),
        ].join('\t'),
    ];
    writeFileSync(join(out_dir, 'fsrs_fit_timing.tsv'), timing.join('\n') + '\n');
    console.log(timing.join('\n'));
}
