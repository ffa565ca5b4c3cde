import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules } from '../constants';
import {
  completeCourses,
  courseTotalIfComplete,
  gateInOneNote,
  gatesEntered,
  isCardComplete,
  startCourseOf,
  stillPlaying,
  thruOf,
  waitingCoursesNote,
} from './index';
import { card, strokes } from './testData';

afterEach(() => restoreBuiltInRules());

// ---- Cards ----

describe('completeness and notes', () => {
  it.each([
    ['a full card', {}, ['A', 'B'], null, 48, 48],
    ['only course A', { B: strokes().slice(0, 5) }, ['A'], 'รอคอร์ส B', 48, null],
    ['nothing yet', { A: null, B: null }, [], 'รอคอร์ส A, B', null, null],
    ['course B only', { A: [4, 4] }, ['B'], 'รอคอร์ส A', null, 48],
  ])('%s', (_name, spec, courses, note, aTotal, bTotal) => {
    const c = card(spec);
    expect(completeCourses(c)).toEqual(courses);
    expect(isCardComplete(c)).toBe(courses.length === 2);
    expect(waitingCoursesNote(c)).toBe(note);
    expect(courseTotalIfComplete(c, 'A')).toBe(aTotal);
    expect(courseTotalIfComplete(c, 'B')).toBe(bTotal);
  });

  it('counts entries, not distinct gates, and follows the configured gate count', () => {
    const c = card({ A: [4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4], B: strokes() });
    c.gates.push({ course: 'A', gateNumber: 1, strokes: 5, gateInOne: false });
    expect(isCardComplete(c)).toBe(true);
    applyConfig({ gates: 9 });
    expect(isCardComplete(card({ A: strokes({}, 9), B: strokes({}, 9) }))).toBe(true);
  });

  it.each([
    [{}, null],
    [{ A: strokes({ 3: 1 }) }, '⛳ Gate in One A3'],
    [{ A: strokes({ 3: 1 }), B: strokes({ 7: 1 }) }, '⛳ Gate in One ×2 (A3, B7)'],
    [{ A: strokes({ 11: 1, 2: 1 }), B: strokes({ 1: 1 }) }, '⛳ Gate in One ×3 (A2, A11, B1)'],
  ])('Gate in One badge of %j', (spec, expected) => {
    const c = card(spec);
    c.gates.reverse(); // the order of entries does not matter
    expect(gateInOneNote(c)).toBe(expected);
  });

  it.each([
    [{ startCourseMale: 'B', startCourseFemale: 'A' }, 'male', 'B'],
    [{ startCourseMale: 'B', startCourseFemale: 'A' }, 'female', 'A'],
    [{ startCourseMale: 'A', startCourseFemale: 'B' }, 'female', 'B'],
    [{}, 'male', 'A'],
    [null, 'female', 'A'],
  ])('start course of %j for %s is %s', (tournament, sex, expected) => {
    expect(startCourseOf(tournament, sex)).toBe(expected);
  });
});

// ---- Gates entered ----

describe('gates entered', () => {
  const full = () => card();
  const partial = (a: number, b: number) =>
    card({ A: a === 0 ? null : strokes({}, a), B: b === 0 ? null : strokes({}, b) });

  it.each([
    ['a full card', [full()], { entered: 24, of: 24 }, false],
    ['course A done, five of course B', [partial(12, 5)], { entered: 17, of: 24 }, true],
    ['course B only (started on B)', [partial(0, 12)], { entered: 12, of: 24 }, true],
    ['a card with no gate yet', [partial(0, 0)], { entered: 0, of: 24 }, true],
    // A team: every member's own card counts, one without a card as none entered.
    [
      'a team of three, one still on A',
      [full(), partial(7, 0), full()],
      { entered: 55, of: 72 },
      true,
    ],
    ['a team with a member not started', [full(), null, full()], { entered: 48, of: 72 }, true],
    ['a team all done', [full(), full()], { entered: 48, of: 48 }, false],
    ['no card at all', [], null, false],
    ['a team none of whose members has started', [null, null], null, false],
  ])('%s', (_name, cards, thru, playing) => {
    expect(thruOf(cards)).toEqual(thru);
    expect(stillPlaying(thruOf(cards))).toBe(playing);
  });

  it('counts each course up to its gate count, so the count and completeness agree', () => {
    // A gate entered twice fills the course as completeness counts it, and never counts past it.
    const twice = card({ A: strokes({}, 11), B: strokes() });
    twice.gates.push({ course: 'A', gateNumber: 1, strokes: 5, gateInOne: false });
    twice.gates.push({ course: 'A', gateNumber: 2, strokes: 5, gateInOne: false });
    expect(gatesEntered(twice)).toBe(24);
    expect(isCardComplete(twice)).toBe(true);
    // Nine gates a course: a full card is 18 of 18.
    applyConfig({ gates: 9 });
    expect(thruOf([card({ A: strokes({}, 9), B: strokes({}, 4) })])).toEqual({
      entered: 13,
      of: 18,
    });
  });
});
