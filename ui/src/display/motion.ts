/**
 * How far a looping strip has moved after `elapsedMs` at `speed` px/s,
 * wrapped at `cycle` pixels (one copy). Nothing moves without a cycle.
 */
export function loopOffset(elapsedMs: number, speed: number, cycle: number): number {
  if (!(cycle > 0) || !(elapsedMs > 0)) return 0;
  return ((elapsedMs / 1000) * speed) % cycle;
}
