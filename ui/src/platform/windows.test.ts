import { describe, expect, it } from 'vitest';
import { windowFeatures } from './windows';

describe('windowFeatures', () => {
  it('gives size and place', () => {
    expect(windowFeatures({ width: 1280, height: 800, x: 60, y: 120 })).toBe(
      'width=1280,height=800,left=60,top=120',
    );
  });

  it('leaves the place to the browser without both coordinates', () => {
    expect(windowFeatures({ width: 1280, height: 800 })).toBe('width=1280,height=800');
    expect(windowFeatures({ width: 1280, height: 800, x: 60 })).toBe('width=1280,height=800');
  });

  it('rounds', () => {
    expect(windowFeatures({ width: 1279.6, height: 800.2, x: 0, y: 0 })).toBe(
      'width=1280,height=800,left=0,top=0',
    );
  });
});
