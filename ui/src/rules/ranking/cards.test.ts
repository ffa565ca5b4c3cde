import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules } from '../constants';
import {
  completeCourses,
  courseTotalIfComplete,
  gateInOneNote,
  isCardComplete,
  startCourseOf,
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
