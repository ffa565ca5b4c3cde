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

for (const sex of ['male', 'female'] as const) {
  // The daily ranking of a hat tournament, as the screen builds it: the
  // individual cards, the handicap table, then the ranking.
  const solo = individualCards(cards);
  const hcp = handicapTable(athletes, practice);
  const daily = dailyRanking(athletes, solo, sex, day, 'A', (id) => hcp.get(id) ?? null);
  sections.push({
    name: `daily ${sex} (handicap)`,
    rows: daily.length,
    recompute: () => {
      const inDivision = athletes.filter((a) => fitsDivision(a, null));
      const table = handicapTable(athletes, practice);
      return dailyRanking(
        inDivision,
        individualCards(cards),
        sex,
        day,
        'A',
        (id) => table.get(id) ?? null,
      );
    },
    baseline: sortByKey(
      athletes
        .filter((a) => daily.some((r) => r.row.athlete.id === a.id))
        .map((a) => ({ a, key: daily.find((r) => r.row.athlete.id === a.id)!.row.net })),
    ),
  });

  if (sex === 'male') {
    // The same, in its parts: the screen keeps the handicap table and the
    // individual cards between recomputes of the ranking.
    const byNet = daily.map((r) => ({ r, key: r.row.net }));
    sections.push({
      name: '  of which: handicap table',
      rows: hcp.size,
      recompute: () => handicapTable(athletes, practice),
      baseline: sortByKey(byNet),
    });
    sections.push({
      name: '  of which: daily ranking alone',
      rows: daily.length,
      recompute: () => dailyRanking(athletes, solo, sex, day, 'A', (id) => hcp.get(id) ?? null),
      baseline: sortByKey(byNet),
    });
  }

  const cumulative = cumulativeRanking(athletes, solo, sex, 'A');
  sections.push({
    name: `cumulative ${sex}`,
    rows: cumulative.length,
    recompute: () => cumulativeRanking(athletes, individualCards(cards), sex, 'A'),
    baseline: sortByKey(
      athletes
        .filter((a) => a.sex === sex)
        .map((a) => ({
          a,
          key: cumulative.find((r) => r.row.athlete.id === a.id)?.row.average ?? Infinity,
        })),
    ),
  });
}

{
  const pairsOfType = teams.filter((t) => t.matchType === 'คู่ผสม');
  const pairs = pairRanking(pairsOfType, cards, eventKeyOf('คู่ผสม'), day, 'A');
  sections.push({
    name: 'pairs',
    rows: pairs.length,
    recompute: () =>
      pairRanking(
        teams.filter((t) => t.matchType === 'คู่ผสม'),
        cards,
        eventKeyOf('คู่ผสม'),
        day,
        'A',
      ),
    baseline: sortByKey(pairs.map((r) => ({ r, key: r.row.result.total }))),
  });
}

{
  const kind = scoringKindOf('ทีม');
  const n = kind.kind === 'team' ? kind.countBest : 4;
  const ofType = teams.filter((t) => t.matchType === 'ทีม');
  const standings = teamStandings(ofType, cards, 'ทีม', day, n);
  sections.push({
    name: 'teams',
    rows: standings.length,
    recompute: () =>
      teamStandings(
        teams.filter((t) => t.matchType === 'ทีม' && teamInDivision(t, null)),
        cards,
        eventKeyOf('ทีม'),
        day,
        n,
      ),
    baseline: sortByKey(standings.map((s) => ({ s, key: s.total ?? Infinity }))),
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
  sections.push({
    name: 'display window (both sexes)',
    rows: rows.length,
    recompute: () => displayLayout(loaded, params, 'บุคคล'),
    baseline: sortByKey(rows.map((r) => ({ r, key: Number(r.values[r.values.length - 1]) }))),
  });
}

console.log(
  `large tournament: ${athletes.length} athletes, ${data.dates.length} days, ${cards.length} cards`,
);
const lines = [
  '| section | rows | recompute (µs) | sort by key (µs) | ratio |',
  '|---|---:|---:|---:|---:|',
];
for (const s of sections) {
  const { full, base, ratio } = compare(s.recompute, s.baseline);
  lines.push(
    `| ${s.name} | ${s.rows} | ${full.toFixed(1)} | ${base.toFixed(1)} | ${ratio.toFixed(1)}× |`,
  );
}
console.log(lines.join('\n'));
if (sink < 0) console.log(sink); // keeps the runs from being optimised away
