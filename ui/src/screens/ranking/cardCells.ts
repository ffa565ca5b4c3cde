/**
 * What a ranking row shows of its card (each course's total once complete,
 * the gate-in-one and waiting notes, how many gates are in), worked out once
 * per card: the store's cards are frozen and stay the same objects until they
 * change, so every later drawing of the row, and every opening of the
 * screen, reads these instead of going through the card's gates again.
 */
import {
  courseTotalIfComplete,
  gateInOneNote,
  rules,
  thruOf,
  waitingCoursesNote,
  type GateScore,
  type Thru,
} from '../../rules';

type Card = Parameters<typeof courseTotalIfComplete>[0] & { gates: readonly GateScore[] };

export interface CardCells {
  /** The gate count a course had when these were worked out. */
  gates: number;
  courseA: number | null;
  courseB: number | null;
  badge: string | null;
  waiting: string | null;
  thru: Thru | null;
}

const kept = new WeakMap<object, CardCells>();

export function cardCellsOf(card: Card): CardCells {
  const known = kept.get(card);
  if (known !== undefined && known.gates === rules.gates) return known;
  const cells: CardCells = {
    gates: rules.gates,
    courseA: courseTotalIfComplete(card, 'A'),
    courseB: courseTotalIfComplete(card, 'B'),
    badge: gateInOneNote(card),
    waiting: waitingCoursesNote(card),
    thru: thruOf([card]),
  };
  // A card that is not frozen could change in place.
  if (Object.isFrozen(card) && Object.isFrozen(card.gates)) kept.set(card, cells);
  return cells;
}
