// @vitest-environment happy-dom
import { act, useState } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { freshRootPerTest } from '../testing/freshRoot';
import type { Athlete } from '../rules';
import { AthletePicker } from './AthletePicker';
import { ProvinceInput } from './ProvinceInput';

const view = freshRootPerTest();

function athlete(id: string, name: string, sex: string, province = 'น่าน'): Athlete {
  return {
    id,
    tournamentId: 't',
    name,
    age: 50,
    sex,
    address: null,
    province,
    phone: null,
    idCard: null,
    matchType: 'บุคคล',
    medicalCondition: 'ไม่มี',
  };
}

const input = () => view.host.querySelector('input')!;
const options = () =>
  Array.from(view.host.querySelectorAll('[role="option"]')).map((o) => o.textContent);
const highlighted = () => view.host.querySelector('[aria-selected="true"]')?.textContent ?? null;

function key(k: string) {
  act(() => {
    input().dispatchEvent(
      new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }),
    );
  });
}

function type(text: string) {
  act(() => {
    const el = input();
    // The prototype's setter, past React's own tracking of the value.
    Reflect.set(HTMLInputElement.prototype, 'value', text, el);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('AthletePicker', () => {
  const athletes = [
    athlete('a', 'สมชาย ใจดี', 'male', 'ลำปาง'),
    athlete('b', 'สมศรี มีสุข', 'female'),
    athlete('c', 'มานี มีนา', 'female'),
  ];
  let chosen: string[];

  function Harness() {
    const [value, setValue] = useState('');
    return (
      <AthletePicker
        athletes={athletes}
        value={value}
        onChange={(id) => {
          chosen.push(id);
          setValue(id);
        }}
        note={(a) => (a.id === 'c' ? 'คู่ที่ 1' : null)}
      />
    );
  }

  beforeEach(() => {
    chosen = [];
    act(() => view.root.render(<Harness />));
  });

  it('opens on Arrow Down, filters, moves the highlight and chooses with Enter', () => {
    expect(options()).toEqual([]);
    key('ArrowDown');
    expect(options()).toEqual(['สมชาย ใจดี (ชาย)', 'สมศรี มีสุข (หญิง)', 'มานี มีนา (หญิง) — คู่ที่ 1']);
    type('สม');
    expect(highlighted()).toBe('สมชาย ใจดี (ชาย)');
    key('ArrowDown');
    key('ArrowDown'); // clamped at the last entry
    expect(highlighted()).toBe('สมศรี มีสุข (หญิง)');
    key('Enter');
    expect(chosen).toEqual(['b']);
    expect(options()).toEqual([]);
    expect(input().value).toBe('สมศรี มีสุข');
  });

  it('says when nothing matches and clears the query on Escape', () => {
    key('Enter');
    type(' xyz ');
    expect(view.host.querySelector('.picker-empty')?.textContent).toBe('ไม่พบนักกีฬาที่ตรงกับ "xyz"');
    key('Escape');
    expect(view.host.querySelector('[role="listbox"]')).toBeNull();
    expect(input().value).toBe('');
    expect(chosen).toEqual([]);
  });

  it('clears a choice with ✕', () => {
    key('Enter');
    key('Enter');
    expect(chosen).toEqual(['a']);
    const clear = view.host.querySelector<HTMLButtonElement>('button[aria-label="ล้างการเลือก"]')!;
    act(() => clear.click());
    expect(chosen).toEqual(['a', '']);
    expect(input().value).toBe('');
  });
});

describe('ProvinceInput', () => {
  let value: string;

  function Harness() {
    const [text, setText] = useState('');
    value = text;
    return <ProvinceInput value={text} onChange={setText} />;
  }

  beforeEach(() => {
    act(() => view.root.render(<Harness />));
  });

  const blur = () => {
    act(() => {
      input().dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    });
  };

  it('takes the highlighted suggestion with Enter', () => {
    type('เชียง');
    expect(options()).toEqual(['เชียงราย', 'เชียงใหม่']);
    key('ArrowDown');
    key('Enter');
    expect(value).toBe('เชียงใหม่');
    expect(options()).toEqual([]);
  });

  it('puts in the canonical name, or the only suggestion, on leaving', () => {
    type('กทม');
    blur();
    expect(value).toBe('กรุงเทพมหานคร');
    type('อุทั');
    blur();
    expect(value).toBe('อุทัยธานี');
  });

  it('leaves an unclear text and marks it amber', () => {
    type('เชียง');
    blur();
    expect(value).toBe('เชียง');
    expect(view.host.querySelector('.province-hint')?.textContent).toBe(
      'ไม่ตรงกับชื่อจังหวัดใด — เลือกจากรายการ',
    );
    type('ไม่มีจังหวัดนี้');
    expect(view.host.querySelector('.picker-empty')?.textContent).toBe(
      'ไม่พบจังหวัดที่ตรงกับ "ไม่มีจังหวัดนี้"',
    );
  });
});
