/** Small fixtures of the ranking tests: cards of given strokes, athletes, one day. */
import type { Course, GateScore } from '../types';
import type { CardLike } from './index';

/** Twelve gates of 4 strokes, with some gates changed: { 12: 3 } makes gate 12 a three. */
export function strokes(changes: Record<number, number> = {}, gates = 12): number[] {
  return Array.from({ length: gates }, (_, i) => changes[i + 1] ?? 4);
}

export interface CardSpec {
  athleteId?: string;
  date?: string;
  event?: string;
  teamId?: string | null;
  /** Strokes of gates 1..n; null leaves the course out. */
  A?: number[] | null;
  B?: number[] | null;
}

export function card(spec: CardSpec = {}): CardLike & { gates: GateScore[] } {
  const gates: GateScore[] = [];
  const add = (course: Course, list: number[] | null | undefined) =>
    list?.forEach((s, i) =>
      gates.push({ course, gateNumber: i + 1, strokes: s, gateInOne: s === 1 }),
    );
  const a = spec.A === undefined ? strokes() : spec.A;
  const b = spec.B === undefined ? strokes() : spec.B;
  add('A', a);
  add('B', b);
  const sum = (l: number[] | null | undefined) => (l ?? []).reduce((x, y) => x + y, 0);
  return {
    athleteId: spec.athleteId ?? 'x',
    matchDate: spec.date ?? '2024-06-01',
    event: spec.event ?? '',
    teamId: spec.teamId ?? null,
    courseATotal: sum(a),
    courseBTotal: sum(b),
    total: sum(a) + sum(b),
    gates,
  };
}

export function athlete(id: string, sex = 'male', name = id, age = 40) {
  return { id, name, sex, age };
}

export const DAY = '2024-06-01';
