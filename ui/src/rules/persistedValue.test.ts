import { describe, expect, it } from 'vitest';
import { readPersisted, settingKey, writePersisted, type KeyValueStore } from './persistedValue';

class MemoryStore implements KeyValueStore {
  items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

const broken: KeyValueStore = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
  removeItem: () => {},
};

const isNumber = (v: unknown): v is number => typeof v === 'number';

describe('readPersisted', () => {
  it.each([
    ['a stored number', '7', 7],
    ['no entry', null, 1],
    ['text that is not JSON', '{oops', 1],
    ['a bare word', 'abc', 1],
    ['a value that fails the check', '"7"', 1],
    ['JSON null', 'null', 1],
  ])('%s', (_name, stored, expected) => {
    const store = new MemoryStore();
    if (stored !== null) store.setItem('k', stored);
    expect(readPersisted(store, 'k', 1, isNumber)).toBe(expected);
  });

  it('gives the default without a key, without storage or when storage throws', () => {
    const store = new MemoryStore();
    store.setItem('null', '5');
    expect(readPersisted(store, null, 1, isNumber)).toBe(1);
    expect(readPersisted(null, 'k', 1, isNumber)).toBe(1);
    expect(readPersisted(broken, 'k', 1, isNumber)).toBe(1);
  });
});

describe('writePersisted', () => {
  it('stores JSON that reads back', () => {
    const store = new MemoryStore();
    const key = settingKey('ranking', 't-1', 'tab');
    writePersisted(store, key, { tab: 'ทีม', day: 2 });
    expect(key).toBe('ranking:t-1:tab');
    expect(store.getItem(key)).toBe('{"tab":"ทีม","day":2}');
    const isTab = (v: unknown): v is { tab: string; day: number } =>
      typeof v === 'object' && v !== null;
    expect(readPersisted(store, key, { tab: '', day: 0 }, isTab)).toEqual({ tab: 'ทีม', day: 2 });
  });

  it('writes nothing without a key and ignores storage errors', () => {
    const store = new MemoryStore();
    writePersisted(store, null, 3);
    expect(store.items.size).toBe(0);
    expect(() => writePersisted(broken, 'k', 3)).not.toThrow();
  });
});
