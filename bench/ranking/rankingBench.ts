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
  handicapTable,
  individualCards,
  pairRanking,
  scoringKindOf,
  teamInDivision,
  teamStandings,
} from '../../ui/src/rules';
import { displayLayout } from '../../ui/src/screens/ranking-display/displayModel';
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
 * The two are timed in alternating batches, so that a busy machine slows
 * both alike; the figures are medians over the batches, the ratio the median
 * of the per-pair ratios.
 */
function compare(recompute: () => unknown, baseline: () => unknown) {
  const nRecompute = batchSize(recompute);
  const nBaseline = batchSize(baseline);
  const full: number[] = [];
  const base: number[] = [];
  const ratios: number[] = [];
  for (let b = 0; b < 21; b++) {
    const f = batchMicros(recompute, nRecompute);
    const k = batchMicros(baseline, nBaseline);
    full.push(f);
    base.push(k);
    ratios.push(f / k);
  }
  return { full: median(full), base: median(base), ratio: median(ratios) };
}

/** The baseline: the same rows, in input order, sorted by a number each carries. */
function sortByKey(rows: readonly { key: number }[]): () => unknown {
  return () => rows.slice().sort((x, y) => x.key - y.key);
}

const data = largeTournament();
const day = data.dates[data.dates.length - 1]!;
const { athletes, cards, teams, practice } = data;

interface Section {
  name: string;
  rows: number;
  recompute: () => unknown;
  baseline: () => unknown;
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

// What the screen keeps between recomputes: the individual cards, the
// handicap table and the athletes of the chosen division.
const solo = freezeCards(individualCards(screenCards));
const hcp = handicapTable(athletes, practice);
const inDivision = athletes.filter((a) => fitsDivision(a, null));

for (const sex of ['male', 'female'] as const) {
  const daily = dailyRanking(inDivision, solo, sex, day, 'A', (id) => hcp.get(id) ?? null);
  const byNet = sortByKey(daily.map((r) => ({ r, key: r.row.net })));
  // On a change of sex, day or division the screen ranks its kept lists again.
  sections.push({
    name: `daily ${sex} (handicap), on a change`,
    rows: daily.length,
    recompute: () => dailyRanking(inDivision, solo, sex, day, 'A', (id) => hcp.get(id) ?? null),
    baseline: byNet,
  });
  // After a load: the individual cards, the handicap table, then the ranking,
  // every card read for the first time.
  sections.push({
    name: `daily ${sex} (handicap), first after a load`,
    rows: daily.length,
    recompute: () => {
      const table = handicapTable(athletes, practice);
      return dailyRanking(
        athletes.filter((a) => fitsDivision(a, null)),
        freezeCards(individualCards(screenLoad())),
        sex,
        day,
        'A',
        (id) => table.get(id) ?? null,
      );
    },
    baseline: byNet,
  });
  if (sex === 'male') {
    sections.push({
      name: '  of which: handicap table',
      rows: hcp.size,
      recompute: () => handicapTable(athletes, practice),
      baseline: byNet,
    });
  }

  const cumulative = cumulativeRanking(inDivision, solo, sex, 'A');
  const byAverage = sortByKey(cumulative.map((r) => ({ r, key: r.row.average ?? Infinity })));
  sections.push({
    name: `cumulative ${sex}, on a change`,
    rows: cumulative.length,
    recompute: () => cumulativeRanking(inDivision, solo, sex, 'A'),
    baseline: byAverage,
  });
  sections.push({
    name: `cumulative ${sex}, first after a load`,
    rows: cumulative.length,
    recompute: () =>
      cumulativeRanking(inDivision, freezeCards(individualCards(screenLoad())), sex, 'A'),
    baseline: byAverage,
  });
}

{
  const pairsOfType = teams.filter((t) => t.matchType === 'คู่ผสม');
  const pairs = pairRanking(pairsOfType, screenCards, eventKeyOf('คู่ผสม'), day, 'A');
  const byTotal = sortByKey(pairs.map((r) => ({ r, key: r.row.result.total })));
  sections.push({
    name: 'pairs, on a change',
    rows: pairs.length,
    recompute: () => pairRanking(pairsOfType, screenCards, eventKeyOf('คู่ผสม'), day, 'A'),
    baseline: byTotal,
  });
  sections.push({
    name: 'pairs, first after a load',
    rows: pairs.length,
    recompute: () => pairRanking(pairsOfType, screenLoad(), eventKeyOf('คู่ผสม'), day, 'A'),
    baseline: byTotal,
  });
}

{
  const kind = scoringKindOf('ทีม');
  const n = kind.kind === 'team' ? kind.countBest : 4;
  const ofType = teams.filter((t) => t.matchType === 'ทีม' && teamInDivision(t, null));
  const standings = teamStandings(ofType, screenCards, eventKeyOf('ทีม'), day, n);
  const byTotal = sortByKey(standings.map((s) => ({ s, key: s.total ?? Infinity })));
  sections.push({
    name: 'teams, on a change',
    rows: standings.length,
    recompute: () => teamStandings(ofType, screenCards, eventKeyOf('ทีม'), day, n),
    baseline: byTotal,
  });
  sections.push({
    name: 'teams, first after a load',
    rows: standings.length,
    recompute: () => teamStandings(ofType, screenLoad(), eventKeyOf('ทีม'), day, n),
    baseline: byTotal,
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
    baseline: sortByKey(rows.map((r) => ({ r, key: Number(r.values[r.values.length - 1]) }))),
  });
}

console.log(
  `large tournament: ${athletes.length} athletes, ${data.dates.length} days, ${cards.length} cards`,
);
const lines = [
  '| section | rows | recompute (µs) | sort by key (µs) | ratio (target ≤ 3×) |',
  '|---|---:|---:|---:|---:|',
];
for (const s of sections) {
  const { full, base, ratio } = compare(s.recompute, s.baseline);
  lines.push(
    `| ${s.name} | ${s.rows} | ${full.toFixed(1)} | ${base.toFixed(1)} | ${ratio.toFixed(1)}×${ratio <= 3 ? '' : ' MISSED'} |`,
  );
}
console.log(lines.join('\n'));
if (sink < 0) console.log(sink); // keeps the runs from being optimised away
