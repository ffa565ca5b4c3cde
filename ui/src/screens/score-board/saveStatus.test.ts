import { describe, expect, it } from 'vitest';
import { SaveProgressStore, statusOf } from './saveStatus';

describe('save status', () => {
  const at = new Date(2024, 5, 1, 9, 5, 7);
  it.each([
    ['nothing yet', null, { inFlight: 0, savedAt: null }, null],
    ['a failure over everything', 'disk full', { inFlight: 2, savedAt: at }, 'บันทึกไม่สำเร็จ'],
    ['saves in flight', null, { inFlight: 1, savedAt: at }, 'กำลังบันทึก…'],
  ])('%s', (_, error, progress, text) => {
    expect(statusOf(error, progress)?.text ?? null).toBe(text);
  });

  it('shows the time of the last save once nothing is in flight', () => {
    expect(statusOf(null, { inFlight: 0, savedAt: at })).toEqual({
      tone: 'saved',
      text: '✓ บันทึกแล้ว ' + at.toLocaleTimeString('th-TH'),
    });
  });

  it('tells its listeners of every change, and only them', () => {
    const store = new SaveProgressStore();
    let heard = 0;
    const stop = store.subscribe(() => heard++);
    store.set({ inFlight: 1 });
    store.set({ savedAt: at });
    stop();
    store.set({ inFlight: 0 });
    expect(heard).toBe(2);
    expect(store.get()).toEqual({ inFlight: 0, savedAt: at });
  });
});
