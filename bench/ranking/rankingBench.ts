/**
 * How long a full recompute of each ranking section takes over the large
 * tournament, next to sorting the same rows by a key worked out beforehand,
 * measured in the same run. Prints one line per section and a Markdown table.
 */
import {
  cumulativeRanking,
  dailyRanking,
  eventKeyOf,
  fitsDivision,
  freezeCards,
  freezeCardsFrom,
  freezeEntrants,
  handicapTable,
  individualCards,
  pairRanking,
  scoringKindOf,
  teamInDivision,
  teamStandings,
} from '../../ui/src/rules';
import { displayLayout } from '../../ui/src/display/displayModel';
import { largeTournament } from './largeTournament';

let sink = 0;

/** Runs per batch so that one batch lasts at least 20 ms. */
function batchSize(run: () => unknown): number {
  for (let i = 0; i < 30; i++) sink += run() ? 1 : 0;
  let perBatch = 1;
  for (;;) {
    const t0 = performance.now();
    for (let i = 0; i < perBatch; i++) sink += run() ? 1 : 0;
    if (performance.now() - t0 >= 20) return perBatch;
    perBatch *= 2;
  }
}

function batchMicros(run: () => unknown, perBatch: number): number {
  const t0 = performance.now();
  for (let i = 0; i < perBatch; i++) sink += run() ? 1 : 0;
  return ((performance.now() - t0) * 1000) / perBatch;
}

const median = (values: number[]) => [...values].sort((x, y) => x - y)[values.length >> 1]!;

/**
 * The recompute and its baselines are timed in alternating batches, so that
 * a busy machine slows all alike; the figures are medians over the batches,
 * the ratios the medians of the per-turn ratios.
 */
function compare(
  recompute: () => unknown,
  baseline: () => unknown,
  ranked: () => unknown,
  bare?: () => unknown,
) {
  const nRecompute = batchSize(recompute);
  const nBaseline = batchSize(baseline);
  const nRanked = batchSize(ranked);
  const nBare = bare ? batchSize(bare) : 0;
  const full: number[] = [];
  const base: number[] = [];
  const sorted: number[] = [];
  const bareTimes: number[] = [];
  const ratios: number[] = [];
  const sortedRatios: number[] = [];
  const bareRatios: number[] = [];
  for (let b = 0; b < 21; b++) {
    const f = batchMicros(recompute, nRecompute);
    const k = batchMicros(baseline, nBaseline);
    const r = batchMicros(ranked, nRanked);
    full.push(f);
    base.push(k);
    sorted.push(r);
    ratios.push(f / k);
    sortedRatios.push(f / r);
    if (bare) {
      const p = batchMicros(bare, nBare);
      bareTimes.push(p);
      bareRatios.push(f / p);
    }
  }
  return {
    full: median(full),
    base: median(base),
    ratio: median(ratios),
    sorted: median(sorted),
    sortedRatio: median(sortedRatios),
    bare: bare ? median(bareTimes) : null,
    bareRatio: bare ? median(bareRatios) : null,
  };
}

/**
 * The floor of a first ranking after a load: the load's new card objects
 * made as the screen's load makes them (plain copies, not frozen), then one
 * pass that reads every gate of every card once, sums each card and sorts
 * the cards by their sums. No ranking can do less with cards it has not seen.
 */
function barePass(): unknown {
  const fresh = cards.map((c) => ({ ...c, gates: [...c.gates] }));
  const sums = new Array<{ card: (typeof fresh)[number]; sum: number }>(fresh.length);
  for (let i = 0; i < fresh.length; i++) {
    const card = fresh[i]!;
    let sum = 0;
    for (const g of card.gates) sum += g.strokes;
    sums[i] = { card, sum };
  }
  return sums.sort((x, y) => x.sum - y.sum);
}

/** Sorting rows by a number each carries. */
function sortByKey(rows: readonly { key: number }[]): () => unknown {
  return () => rows.slice().sort((x, y) => x.key - y.key);
}

/**
 * The baseline: the ranked rows, each with its key, sorted from the order in
 * which the ranking receives its entrants. Beside it, the same sort of the
 * rows already in ranking order, which earlier runs took as the baseline:
 * sorting rows already in order only confirms it in one pass.
 */
function baselines<R>(
  ranked: readonly R[],
  keyOf: (row: R) => number,
  entrantOf: (row: R) => unknown,
  entrants: readonly unknown[],
): { baseline: () => unknown; ranked: () => unknown } {
  const position = new Map(entrants.map((e, i) => [e, i]));
  const rows = ranked.map((r) => ({ r, key: keyOf(r) }));
  const input = [...rows].sort(
    (x, y) => position.get(entrantOf(x.r))! - position.get(entrantOf(y.r))!,
  );
  return { baseline: sortByKey(input), ranked: sortByKey(rows) };
}

const data = largeTournament();
const day = data.dates[data.dates.length - 1]!;
const { athletes, cards, teams, practice } = data;
// The ranking screen freezes the athletes and teams it loads and the lists it
// keeps of them (see the cards below), so the sections that stand for it do.
freezeEntrants(athletes);
freezeEntrants(teams);

interface Section {
  name: string;
  rows: number;
  recompute: () => unknown;
  baseline: () => unknown;
  ranked: () => unknown;
  /** Only for the first ranking after a load: barePass. */
  bare?: () => unknown;
}

const sections: Section[] = [];

/**
 * A new load of the same cards: new objects, as a fresh answer from the core
 * gives, so nothing worked out from the previous list applies. The copy itself
 * is part of what is timed.
 */
const reload = () => cards.map((c) => ({ ...c, gates: [...c.gates] }));
// The ranking screen freezes the cards it loads (and the individual cards it
// takes from them), as nothing changes them until the next load; so do the
// sections that stand for it. The display window does not. Their new cards
// are plain objects of the card's fields, as an answer of the core arrives:
// freezing copies made by spreading costs ten times as much as freezing those.
const screenLoad = () =>
  freezeCards(
    cards.map((c) => ({
      id: c.id,
      tournamentId: c.tournamentId,
      athleteId: c.athleteId,
      matchDate: c.matchDate,
      event: c.event,
      teamId: c.teamId,
      courseATotal: c.courseATotal,
      courseBTotal: c.courseBTotal,
      total: c.total,
      gates: [...c.gates],
    })),
  );
const screenCards = screenLoad();
/** The individual cards of a load, as the ranking screen takes them from it. */
const screenSolo = (loaded: ReturnType<typeof screenLoad>) =>
  freezeCardsFrom([loaded], individualCards(loaded));

// What the screen keeps between recomputes: the individual cards, the
// handicap table and the athletes of the chosen division.
const solo = screenSolo(screenCards);
const hcp = handicapTable(athletes, practice);
const inDivision = Object.freeze(athletes.filter((a) => fitsDivision(a, null)));

for (const sex of ['male', 'female'] as const) {
  const daily = dailyRanking(inDivision, solo, sex, day, 'A', (id) => hcp.get(id) ?? null);
  const byNet = baselines(
    daily,
    (r) => r.row.net,
    (r) => r.row.athlete,
    inDivision,
  );
  // On a change of sex, day or division the screen ranks its kept lists again.
  sections.push({
    name: `daily ${sex} (handicap), on a change`,
    rows: daily.length,
    recompute: () => dailyRanking(inDivision, solo, sex, day, 'A', (id) => hcp.get(id) ?? null),
    ...byNet,
  });
  // After a load: the individual cards, the handicap table, then the ranking,
  // every card read for the first time.
  sections.push({
    name: `daily ${sex} (handicap), first after a load`,
    rows: daily.length,
    bare: barePass,
    recompute: () => {
      const table = handicapTable(athletes, practice);
      return dailyRanking(
        Object.freeze(athletes.filter((a) => fitsDivision(a, null))),
        screenSolo(screenLoad()),
        sex,
        day,
        'A',
        (id) => table.get(id) ?? null,
      );
    },
    ...byNet,
  });
  if (sex === 'male') {
    sections.push({
      name: '  of which: handicap table',
      rows: hcp.size,
      recompute: () => handicapTable(athletes, practice),
      ...byNet,
    });
  }

  const cumulative = cumulativeRanking(inDivision, solo, sex, 'A');
  const byAverage = baselines(
    cumulative,
    (r) => r.row.average ?? Infinity,
    (r) => r.row.athlete,
    inDivision,
  );
  sections.push({
    name: `cumulative ${sex}, on a change`,
    rows: cumulative.length,
    recompute: () => cumulativeRanking(inDivision, solo, sex, 'A'),
    ...byAverage,
  });
  sections.push({
    name: `cumulative ${sex}, first after a load`,
    rows: cumulative.length,
    bare: barePass,
    recompute: () => cumulativeRanking(inDivision, screenSolo(screenLoad()), sex, 'A'),
    ...byAverage,
  });
}

{
  const pairsOfType = Object.freeze(teams.filter((t) => t.matchType === 'คู่ผสม'));
  const pairs = pairRanking(pairsOfType, screenCards, eventKeyOf('คู่ผสม'), day, 'A');
  const byTotal = baselines(
    pairs,
    (r) => r.row.result.total,
    (r) => r.row.pair,
    pairsOfType,
  );
  sections.push({
    name: 'pairs, on a change',
    rows: pairs.length,
    recompute: () => pairRanking(pairsOfType, screenCards, eventKeyOf('คู่ผสม'), day, 'A'),
    ...byTotal,
  });
  sections.push({
    name: 'pairs, first after a load',
    rows: pairs.length,
    bare: barePass,
    recompute: () => pairRanking(pairsOfType, screenLoad(), eventKeyOf('คู่ผสม'), day, 'A'),
    ...byTotal,
  });
}

{
  const kind = scoringKindOf('ทีม');
  const n = kind.kind === 'team' ? kind.countBest : 4;
  const ofType = Object.freeze(
    teams.filter((t) => t.matchType === 'ทีม' && teamInDivision(t, null)),
  );
  const standings = teamStandings(ofType, screenCards, eventKeyOf('ทีม'), day, n);
  const byTotal = baselines(
    standings,
    (s) => s.total ?? Infinity,
    (s) => s.team,
    ofType,
  );
  sections.push({
    name: 'teams, on a change',
    rows: standings.length,
    recompute: () => teamStandings(ofType, screenCards, eventKeyOf('ทีม'), day, n),
    ...byTotal,
  });
  sections.push({
    name: 'teams, first after a load',
    rows: standings.length,
    bare: barePass,
    recompute: () => teamStandings(ofType, screenLoad(), eventKeyOf('ทีม'), day, n),
    ...byTotal,
  });
}

{
  // A display window of the individual type: both sexes, every 5 seconds.
  const loaded = {
    tournaments: [
      {
        id: 'bench',
        name: 'bench',
        eventDate: null,
        venue: null,
        startCourseMale: 'A' as const,
        startCourseFemale: 'A' as const,
        format: 'open' as const,
      },
    ],
    athletes,
    cards,
    dates: data.dates,
    sponsors: [],
    teams,
  };
  const params = { tournamentId: 'bench', date: '', divisions: ['all'], divisionsByEvent: null };
  const layout = displayLayout(loaded, params, 'บุคคล');
  const rows = layout.sections[0]!.sides.flatMap((s) => s.rows);
  // The window loads everything anew every 5 seconds, so each layout reads
  // new card objects.
  sections.push({
    name: 'display window (both sexes), each load',
    rows: rows.length,
    recompute: () => displayLayout({ ...loaded, cards: reload() }, params, 'บุคคล'),
    // Its rows carry no entrant to restore the input order from: both
    // baselines are the sort of the rows already in order.
    baseline: sortByKey(rows.map((r) => ({ r, key: Number(r.values[r.values.length - 1]) }))),
    ranked: sortByKey(rows.map((r) => ({ r, key: Number(r.values[r.values.length - 1]) }))),
  });
}

console.log(
  `large tournament: ${athletes.length} athletes, ${data.dates.length} days, ${cards.length} cards`,
);
const lines = [
  '| section | rows | recompute (µs) | sort by key from input order (µs) | ratio (target ≤ 3×) | sort by key of rows already ranked (µs) | ratio to it | bare pass over every gate (µs) | ratio to it (target ≤ 3×) |',
  '|---|---:|---:|---:|---:|---:|---:|---:|---:|',
];
for (const s of sections) {
  const { full, base, ratio, sorted, sortedRatio, bare, bareRatio } = compare(
    s.recompute,
    s.baseline,
    s.ranked,
    s.bare,
  );
  const bareCells =
    bare === null || bareRatio === null
      ? '— | —'
      : `${bare.toFixed(1)} | ${bareRatio.toFixed(1)}×${bareRatio <= 3 ? '' : ` MISSED by ${(bareRatio / 3).toFixed(2)}×`}`;
  lines.push(
    `| ${s.name} | ${s.rows} | ${full.toFixed(1)} | ${base.toFixed(1)} | ${ratio.toFixed(1)}×${ratio <= 3 ? '' : ' MISSED'} | ${sorted.toFixed(1)} | ${sortedRatio.toFixed(1)}× | ${bareCells} |`,
  );
}
console.log(lines.join('\n'));
if (sink < 0) console.log(sink); // keeps the runs from being optimised away
