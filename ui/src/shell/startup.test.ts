import { afterEach, describe, expect, it } from 'vitest';
import { CommandError } from '../platform/invoke';
import {
  builtInConfig,
  restoreBuiltInRules,
  rules,
  type Athlete,
  type MatchResult,
  type Tournament,
} from '../rules';
import { homeFigures, startInterface, UNREADABLE_CONFIG } from './startup';

afterEach(() => restoreBuiltInRules());

function fakeCore(answers: Record<string, unknown>) {
  const calls: string[] = [];
  const invoke = <T>(command: string): Promise<T> => {
    calls.push(command);
    const answer = answers[command];
    if (answer instanceof Error) return Promise.reject(answer);
    return Promise.resolve(answer as T);
  };
  return { invoke, calls };
}

describe('startInterface', () => {
  it('prepares the database, then installs the configuration and lists the tournaments', async () => {
    const list = [{ id: 't1', name: 'ทัวร์' }] as Tournament[];
    const { invoke, calls } = fakeCore({
      initialize_database: null,
      get_app_config: { ...builtInConfig(), gates: 9, gatePar: 3 },
      list_tournaments: list,
    });
    await expect(startInterface(invoke)).resolves.toEqual({
      kind: 'ready',
      configWarning: null,
      tournaments: { ok: true, list },
    });
    expect(calls).toEqual(['initialize_database', 'get_app_config', 'list_tournaments']);
    expect(rules.coursePar).toBe(27);
  });

  it.each([
    [
      'a failed listing keeps its message',
      new CommandError('disk I/O error', 'x'),
      { ok: false, error: 'disk I/O error' },
    ],
    ['an answer that is not a list counts as empty', { id: 't1' }, { ok: true, list: [] }],
  ])('%s', async (_name, answer, tournaments) => {
    const { invoke } = fakeCore({
      initialize_database: null,
      get_app_config: builtInConfig(),
      list_tournaments: answer,
    });
    await expect(startInterface(invoke)).resolves.toEqual({
      kind: 'ready',
      configWarning: null,
      tournaments,
    });
  });

  it('stops when the database cannot be prepared, and logs it', async () => {
    const logged: unknown[][] = [];
    const { invoke, calls } = fakeCore({
      initialize_database: new CommandError('Permission denied', 'initialize_database'),
    });
    const result = await startInterface(invoke, (...data) => logged.push(data));
    expect(result).toEqual({ kind: 'failed', error: 'Permission denied' });
    expect(calls).toEqual(['initialize_database']);
    expect(logged[0]?.[0]).toBe('Database initialization failed:');
  });

  it.each([
    [
      'an error of the core',
      new CommandError('อ่านไฟล์ config.json ไม่ได้ (x)', 'get_app_config'),
      'อ่านไฟล์ config.json ไม่ได้ (x)',
    ],
    ['an answer that is not an object', [1, 2], UNREADABLE_CONFIG],
    ['null', null, UNREADABLE_CONFIG],
  ])('keeps the built-in rules and warns on %s', async (_name, answer, warning) => {
    const { invoke } = fakeCore({
      initialize_database: null,
      get_app_config: answer,
      list_tournaments: [],
    });
    await expect(startInterface(invoke)).resolves.toEqual({
      kind: 'ready',
      configWarning: warning,
      tournaments: { ok: true, list: [] },
    });
    expect(rules.gates).toBe(12);
    expect(rules.coursePar).toBe(48);
  });
});

describe('homeFigures', () => {
  const athlete = (sex: string) => ({ sex }) as Athlete;
  const card = (event: string) => ({ event }) as MatchResult;

  it.each([
    [[], [], [], { athletes: '0', sexes: '0 / 0', matchDates: '0', cards: '0' }],
    [
      [athlete('male'), athlete('female'), athlete('male'), athlete('')],
      ['2024-06-01', '2024-06-02'],
      [card(''), card('ทีม'), card(''), card('คู่ผสม')],
      { athletes: '4', sexes: '2 / 1', matchDates: '2', cards: '2' },
    ],
  ])('case %#', (athletes, dates, cards, expected) => {
    expect(homeFigures(athletes, dates, cards)).toEqual(expected);
  });
});
