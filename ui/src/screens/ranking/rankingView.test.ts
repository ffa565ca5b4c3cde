import { afterEach, describe, expect, it } from 'vitest';
import { applyConfig, restoreBuiltInRules, scoringKindOf } from '../../rules';
import {
  absentAthletes,
  displayButtonText,
  displayMessage,
  displayPlanText,
  displayWindowSteps,
  divisionChoices,
  effectiveDivisionKey,
  emptyTextOf,
  explanationOf,
  headingOf,
  pickDate,
  showsThru,
  subtitleOf,
  thruCell,
  titleOf,
  toggleDisplayDivision,
  typePrefix,
  type Selection,
  type TypeDisplaySettings,
} from './rankingView';

afterEach(() => restoreBuiltInRules());

function selection(over: Partial<Selection> & { type?: string } = {}): Selection {
  const type = over.type ?? 'บุคคล';
  return {
    type,
    kind: scoringKindOf(type),
    format: 'hat',
    view: 'total',
    sex: 'male',
    divisionKey: '',
    date: '2024-06-01',
    start: 'A',
    tournamentName: 'ชิงแชมป์',
    ...over,
  };
}

describe('titles and headings', () => {
  it.each([
    [{ type: 'ทีม' }, 'อันดับทีม', 'วันที่ 2024-06-01', 'อันดับทีม — 2024-06-01'],
    [
      { type: 'ทีม', divisionKey: 'o55', date: '' },
      'อันดับทีม รุ่นอายุ 55 ปีขึ้นไป',
      '',
      'อันดับทีม รุ่นอายุ 55 ปีขึ้นไป — ยังไม่มีวันแข่ง',
    ],
    [{ type: 'คู่ผสม', divisionKey: 'o55' }, 'อันดับคู่ผสม', 'วันที่ 2024-06-01', 'อันดับคู่ผสม — 2024-06-01'],
    [
      { format: 'open', sex: 'female', start: 'B' },
      'อันดับ OPEN หญิง',
      'วันที่ 2024-06-01 · เริ่มคอร์ส B',
      'อันดับ OPEN หญิง — 2024-06-01',
    ],
    [
      { view: 'daily', divisionKey: 'u54' },
      'อันดับรายวันชาย รุ่นอายุ 54 ปีลงมา',
      'วันที่ 2024-06-01 · เริ่มคอร์ส A',
      'อันดับรายวันชาย รุ่นอายุ 54 ปีลงมา — 2024-06-01',
    ],
    [{}, 'อันดับสะสมชาย', 'เริ่มคอร์ส A', 'อันดับสะสมชาย — ชิงแชมป์'],
    [{ divisionKey: 'nope' }, 'อันดับสะสมชาย', 'เริ่มคอร์ส A', 'อันดับสะสมชาย — ชิงแชมป์'],
  ] as [Partial<Selection>, string, string, string][])('%j', (over, title, subtitle, heading) => {
    const s = selection(over);
    expect(titleOf(s)).toBe(title);
    expect(subtitleOf(s)).toBe(subtitle);
    expect(headingOf(s)).toBe(heading);
  });

  it('explains the tie rules with the later course and counts absent athletes', () => {
    const open = explanationOf(selection({ format: 'open', start: 'B', sex: 'female' }), 2);
    expect(open).toBe(
      'เรียงจากคะแนนรวม (คอร์ส A + คอร์ส B) น้อยไปมาก ไม่มีแฮนดิแคป — เสมอกันตามกติกาสมาคม:หญิงเริ่มคอร์ส B จึงดูคะแนนคอร์ส A (คอร์สที่เล่นทีหลัง) น้อยกว่าได้อันดับดีกว่า ถ้ายังเท่ากันไล่ดูเกท 12, 11, 10 ... ทีละเกท · ไม่มาแข่งขัน 2 คน (อยู่ท้ายตาราง)',
    );
    expect(explanationOf(selection({ view: 'daily' }))).toMatch(
      /^เรียงจากคะแนนสุทธิ .* ไม่มีคะแนนซ้อม = 0 — เสมอกันตามกติกาสมาคม:ชายเริ่มคอร์ส A จึงดูคะแนนคอร์ส B .*ทีละเกท$/,
    );
    expect(explanationOf(selection())).toMatch(/\(คอร์สเริ่มที่ตั้งตรงนี้ใช้กับหน้ารางวัลด้วย\)$/);
    expect(explanationOf(selection({ type: 'ทีม' }))).toContain(
      'คะแนนทีม = ผลรวม 4 คนที่คะแนนน้อยที่สุดของทีม (จากใบคะแนนรายการทีม ไม่ใช่คะแนนบุคคล)',
    );
    expect(explanationOf(selection({ type: 'คู่ผสม', start: 'B' }))).toBe(
      'ทั้งคู่ตีใบคะแนนเดียวกัน เรียงจากคะแนนรวมน้อยไปมาก — เสมอกันตามกติกาสมาคม (ใช้คอร์สเริ่มของชาย: เริ่มคอร์ส B)',
    );
  });

  it.each([
    [{ type: 'ทีม', divisionKey: 'u54' }, 'ยังไม่มีทีม รุ่นอายุ 54 ปีลงมา'],
    [{ type: 'คู่ผสม' }, 'ยังไม่มีคะแนนคู่ผสมในวันที่ 2024-06-01'],
    [{ view: 'daily', sex: 'female' }, 'ยังไม่มีคะแนนของนักกีฬาหญิงในวันที่ 2024-06-01'],
    [{ format: 'open', date: '' }, 'ยังไม่มีคะแนนของนักกีฬาชาย'],
    [{}, 'ยังไม่มีนักกีฬาชายในทัวร์นาเมนต์นี้'],
  ] as [Partial<Selection>, string][])('empty text of %j', (over, text) => {
    expect(emptyTextOf(selection(over))).toBe(text);
  });
});

describe('settings', () => {
  it('keeps the first configured type on the tournament prefix', () => {
    expect(typePrefix('t1', 'บุคคล')).toBe('ranking:t1');
    expect(typePrefix('t1', 'ทีม')).toBe('ranking:t1:ทีม');
    applyConfig({ matchTypes: ['ทีม', 'บุคคล'] });
    expect(typePrefix('t1', 'ทีม')).toBe('ranking:t1');
  });

  it.each([
    [['2024-06-01', '2024-06-02'], '2024-06-01', '2024-06-01'],
    [['2024-06-01', '2024-06-02'], '2023-01-01', '2024-06-02'],
    [['2024-06-01'], '', '2024-06-01'],
    [[], '2024-06-01', ''],
  ])('pickDate(%j, %j) = %j', (dates, stored, expected) => {
    expect(pickDate(dates, stored)).toBe(expected);
  });

  it('forgets a division key that is no longer configured', () => {
    expect(effectiveDivisionKey('o70')).toBe('o70');
    expect(effectiveDivisionKey('div-9')).toBe('');
  });
});

describe('age divisions', () => {
  const athletes = [
    { sex: 'male', age: 40 },
    { sex: 'male', age: 60 },
    { sex: 'male', age: 72 },
    { sex: 'female', age: 50 },
  ];
  const teams = [
    { matchType: 'ทีม', members: [{ age: 40 }, { age: 50 }] },
    { matchType: 'ทีม', members: [{ age: 40 }, { age: 60 }] },
    { matchType: 'ทีม', members: [] },
    { matchType: 'คู่ผสม', members: [{ age: 20 }] },
  ];
  it('counts the athletes of the sex, or the teams of the type', () => {
    expect(divisionChoices('บุคคล', 'male', athletes, teams).map((c) => c.label)).toEqual([
      'ทุกรุ่น (3)',
      'รุ่นอายุ 54 ปีลงมา (1)',
      'รุ่นอายุ 55 ปีขึ้นไป (2)',
      'รุ่นอายุ 69 ปีลงมา (2)',
      'รุ่นอายุ 70 ปีขึ้นไป (1)',
    ]);
    expect(divisionChoices('ทีม', 'female', athletes, teams).map((c) => c.label)).toEqual([
      'ทุกรุ่น (2)',
      'รุ่นอายุ 54 ปีลงมา (1)',
      'รุ่นอายุ 55 ปีขึ้นไป (0)',
      'รุ่นอายุ 69 ปีลงมา (2)',
      'รุ่นอายุ 70 ปีขึ้นไป (0)',
    ]);
  });

  it('lists absent entrants of the type by Thai name, only under ranked rows', () => {
    const people = [
      { id: '1', sex: 'male', name: 'สมชาย', matchType: 'บุคคล, ทีม' },
      { id: '2', sex: 'male', name: 'กมล', matchType: 'บุคคล' },
      { id: '3', sex: 'female', name: 'ขวัญ', matchType: 'บุคคล' },
      { id: '4', sex: 'male', name: 'เกียรติ', matchType: 'บุคคล' },
      // Registered for the team and the pair only: never plays alone, so never absent.
      { id: '5', sex: 'male', name: 'ก้อง', matchType: 'ทีม, คู่ผสม' },
    ];
    expect(absentAthletes(people, 'บุคคล', 'male', new Set(['4'])).map((a) => a.name)).toEqual([
      'กมล',
      'สมชาย',
    ]);
    expect(absentAthletes(people, 'บุคคล', 'male', new Set())).toEqual([]);
  });
});

describe('the gates-entered column', () => {
  const done = { entered: 24, of: 24 };
  const open = { entered: 17, of: 24 };

  it.each([
    ['one card still open', [done, open], true],
    ['every card in', [done, done], false],
    // An absent athlete or a team none of whose members started keeps no column.
    ['every card in, one entrant without a card', [done, null], false],
    ['a team with a member still out', [{ entered: 72, of: 96 }], true],
    ['an empty table', [], false],
  ])('%s', (_name, counts, shown) => {
    expect(showsThru(counts)).toBe(shown);
  });

  it.each([
    [open, { text: '17/24', exported: '17 จาก 24' }],
    [
      { entered: 0, of: 24 },
      { text: '0/24', exported: '0 จาก 24' },
    ],
    [done, { text: '', exported: '' }],
    [null, { text: '-', exported: '-' }],
  ])('a cell of %j', (thru, cell) => {
    expect(thruCell(thru)).toEqual(cell);
  });
});

describe('display windows', () => {
  it('ticks divisions in the choice order and never unticks the last', () => {
    expect(toggleDisplayDivision(['o70'], 'all', true)).toEqual(['all', 'o70']);
    expect(toggleDisplayDivision(['all', 'o70'], 'u54', true)).toEqual(['all', 'u54', 'o70']);
    expect(toggleDisplayDivision(['all', 'o70'], 'all', false)).toEqual(['o70']);
    expect(toggleDisplayDivision(['o70'], 'o70', false)).toEqual(['o70']);
  });

  const types = ['บุคคล', 'ทีม', 'คู่ผสม', 'มินิ'];
  const settings: Record<string, TypeDisplaySettings> = {
    บุคคล: { on: true, divisions: ['all'] },
    ทีม: { on: false, divisions: ['u54', 'o55'] },
    คู่ผสม: { on: true, divisions: ['all'] },
    มินิ: { on: true, divisions: ['o70'] },
  };
  const settingsOf = (t: string) => settings[t]!;

  it('builds the message for every type in use', () => {
    expect(displayMessage('t1', '2024-06-01', types, settingsOf)).toEqual({
      tournamentId: 't1',
      date: '2024-06-01',
      divisions: ['all'],
      divisionsByEvent: {
        บุคคล: ['all'],
        ทีม: ['u54', 'o55'],
        คู่ผสม: ['all'],
        มินิ: ['o70'],
      },
    });
  });

  it('closes, refocuses or opens one window per type, each with its own label', () => {
    const open = new Set(['ranking-display-1', 'ranking-display-2']);
    const steps = displayWindowSteps(
      types,
      settingsOf,
      (l) => open.has(l),
      {
        id: 't1',
        name: 'ถ้วย',
      },
      '2024-06-01',
    );
    expect(steps.map((s) => [s.kind, s.type, s.label])).toEqual([
      ['open', 'บุคคล', 'ranking-display'],
      ['close', 'ทีม', 'ranking-display-1'],
      ['show', 'คู่ผสม', 'ranking-display-2'],
      ['open', 'มินิ', 'ranking-display-3'],
    ]);
    const last = steps[3]!;
    expect(last.kind === 'open' && last).toMatchObject({
      title: 'อันดับมินิ — ถ้วย',
      width: 1280,
      height: 800,
      x: 240,
      y: 240,
    });
    const first = steps[0]!;
    const url = first.kind === 'open' ? first.url : '';
    expect(url.startsWith('index.html?')).toBe(true);
    expect(Object.fromEntries(new URLSearchParams(url.slice('index.html?'.length)))).toEqual({
      view: 'ranking-display',
      tournament: 't1',
      date: '2024-06-01',
      divisions: 'all',
      event: 'บุคคล',
    });
    // A switched-off type without a window needs nothing.
    expect(displayWindowSteps(['ทีม'], settingsOf, () => false, { id: 't', name: 'n' }, '')).toEqual(
      [],
    );
  });

  it.each([
    [0, '🖥️ จอแสดงอันดับ'],
    [1, '🖥️ จอแสดงอันดับ'],
    [3, '🖥️ จอแสดงอันดับ (3 จอ)'],
  ])('button text for %i windows', (n, text) => {
    expect(displayButtonText(n)).toBe(text);
  });

  it('says which windows the button opens', () => {
    expect(displayPlanText([])).toBe('ยังไม่ได้เลือกประเภทที่จะแสดง — ติ๊กในแท็บที่ต้องการ');
    expect(displayPlanText(['บุคคล', 'ทีม'])).toBe(
      'กดปุ่มจอแสดงอันดับ = เปิด 2 หน้าต่าง: บุคคล, ทีม (ประเภทละหน้าต่าง)',
    );
  });
});
