/**
 * The large tournament the ranking benchmark runs on: 400 athletes over four
 * match days, teams and pairs, practice games. Made from a fixed seed, so
 * every run ranks the same data.
 */
import type {
  Athlete,
  GateScore,
  MatchResult,
  PracticeRound,
  Team,
} from '../../ui/src/rules/types';

export interface LargeTournament {
  athletes: Athlete[];
  teams: Team[];
  cards: MatchResult[];
  dates: string[];
  practice: PracticeRound[];
}

/** A small, fast, seeded generator (mulberry32). */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const SURNAMES = ['ใจดี', 'สุขสันต์', 'ทองคำ', 'ศรีสุข', 'แก้วมณี', 'บุญมา', 'พรหมมา', 'วงศ์ไทย'];
const GIVEN = ['สมชาย', 'สมหญิง', 'กิตติ', 'มาลี', 'ประเสริฐ', 'วิไล', 'อนันต์', 'สุดา', 'ชัย', 'นภา'];
const PROVINCES = ['เชียงใหม่', 'ลำพูน', 'ขอนแก่น', 'ชลบุรี', 'สงขลา', 'นครราชสีมา'];

export function largeTournament(
  athleteCount = 400,
  days = 4,
  gates = 12,
  seed = 20240601,
): LargeTournament {
  const next = random(seed);
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const tournamentId = 'bench';
  const dates = Array.from({ length: days }, (_, i) => `2024-06-0${i + 1}`);

  const athletes: Athlete[] = Array.from({ length: athleteCount }, (_, i) => ({
    id: `a${i}`,
    tournamentId,
    name: `${pick(GIVEN)} ${pick(SURNAMES)} ${i}`,
    age: 18 + Math.floor(next() * 60),
    sex: i % 2 === 0 ? 'male' : 'female',
    address: null,
    province: pick(PROVINCES),
    phone: null,
    idCard: null,
    matchType: i < 240 ? 'บุคคล, ทีม' : i < 340 ? 'บุคคล, คู่ผสม' : 'บุคคล',
    medicalCondition: '',
  }));

  // 40 teams of six from the first 240, 50 pairs from the next 100.
  const teams: Team[] = [];
  for (let t = 0; t < 40; t++) {
    teams.push({
      id: `t${t}`,
      tournamentId,
      name: `ทีม ${pick(PROVINCES)} ${t}`,
      matchType: 'ทีม',
      members: athletes.slice(t * 6, t * 6 + 6),
    });
  }
  for (let p = 0; p < 50; p++) {
    teams.push({
      id: `p${p}`,
      tournamentId,
      name: `คู่ที่ ${p + 1}`,
      matchType: 'คู่ผสม',
      members: athletes.slice(240 + p * 2, 240 + p * 2 + 2),
    });
  }

  let cardNo = 0;
  const makeCard = (athleteId: string, matchDate: string, event: string, teamId: string | null) => {
    const skill = next();
    const list: GateScore[] = [];
    // About one card in twelve is still being played: course B stops early.
    const bGates = next() < 0.08 ? Math.floor(next() * gates) : gates;
    let a = 0;
    let b = 0;
    for (const course of ['A', 'B'] as const) {
      const count = course === 'A' ? gates : bGates;
      for (let g = 1; g <= count; g++) {
        const strokes = Math.max(1, Math.round(2.5 + skill * 3 + next() * 2.5 - 0.6));
        list.push({ gateNumber: g, course, strokes, gateInOne: strokes === 1 });
        if (course === 'A') a += strokes;
        else b += strokes;
      }
    }
    return {
      id: `c${cardNo++}`,
      tournamentId,
      athleteId,
      matchDate,
      event,
      teamId,
      courseATotal: a,
      courseBTotal: b,
      total: a + b,
      gates: list,
    };
  };

  const cards: MatchResult[] = [];
  for (const date of dates) {
    for (const athlete of athletes) {
      // A few athletes miss a day.
      if (next() < 0.05) continue;
      cards.push(makeCard(athlete.id, date, '', null));
    }
    for (const team of teams) {
      if (team.matchType === 'ทีม') {
        for (const m of team.members)
          if (next() > 0.04) cards.push(makeCard(m.id, date, 'ทีม', null));
      } else {
        cards.push(makeCard(team.members[0]!.id, date, 'คู่ผสม', team.id));
      }
    }
  }

  const practice: PracticeRound[] = [];
  for (const athlete of athletes) {
    const games = Math.floor(next() * 4);
    for (let g = 1; g <= games; g++) {
      practice.push({
        athleteId: athlete.id,
        tournamentId,
        roundNumber: g,
        score: 80 + Math.floor(next() * 40),
      });
    }
  }

  return { athletes, teams, cards, dates, practice };
}
