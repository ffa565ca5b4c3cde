import { useCallback, useRef, useState } from 'react';

/** The part of the web view's local storage that remembered settings use. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** The web view's local storage, or null where it is unavailable or refused. */
export function browserStorage(): KeyValueStore | null {
  try {
    return typeof window !== 'undefined' && window.localStorage ? window.localStorage : null;
  } catch {
    return null;
  }
}

export type Validator<T> = (value: unknown) => value is T;

export const isText = (value: unknown): value is string => typeof value === 'string';
export const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
/** One or more texts: a remembered choice of keys (none chosen is no choice). */
export const isKeyList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every(isText);

/** Builds a setting key: screen prefix, tournament id and setting name joined with ":". */
export function settingKey(prefix: string, tournamentId: string, name: string): string {
  return [prefix, tournamentId, name].join(':');
}

/**
 * The remembered value under `key`. No key, no entry, text that is not JSON,
 * a value `isValid` refuses, or a failing storage all give the default.
 */
export function readPersisted<T>(
  store: KeyValueStore | null,
  key: string | null,
  fallback: T,
  isValid: Validator<T>,
): T {
  if (key === null || store === null) return fallback;
  try {
    const text = store.getItem(key);
    if (text === null) return fallback;
    const value: unknown = JSON.parse(text);
    return isValid(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

/** Stores the value as JSON under `key`; nothing happens without a key, and storage errors are ignored. */
export function writePersisted(
  store: KeyValueStore | null,
  key: string | null,
  value: unknown,
): void {
  if (key === null || store === null) return;
  try {
    store.setItem(key, JSON.stringify(value));
  } catch {
    // A full or refused storage only costs the remembered choice.
  }
}

export type SetPersisted<T> = (next: T | ((current: T) => T)) => void;

/**
 * A screen setting remembered in local storage. When `key` changes (another
 * tournament became current) the value is read again for the new key.
 */
export function usePersistedValue<T>(
  key: string | null,
  fallback: T,
  isValid: Validator<T>,
): [T, SetPersisted<T>] {
  const [state, setState] = useState(() => ({
    key,
    value: readPersisted(browserStorage(), key, fallback, isValid),
  }));

  let current = state;
  if (state.key !== key) {
    current = { key, value: readPersisted(browserStorage(), key, fallback, isValid) };
    setState(current);
  }

  const latest = useRef(current);
  latest.current = current;

  const setValue = useCallback<SetPersisted<T>>((next) => {
    const base = latest.current;
    const value = typeof next === 'function' ? (next as (v: T) => T)(base.value) : next;
    writePersisted(browserStorage(), base.key, value);
    latest.current = { key: base.key, value };
    setState(latest.current);
  }, []);

  return [current.value, setValue];
}
