/** The query parameter that opens a window as a ranking display instead of the frame. */
export const VIEW_PARAM = 'view';
export const VIEW_VALUE = 'ranking-display';

export const TEXT = {
  heading: 'จอแสดงอันดับ',
} as const;

export function isRankingDisplay(search: string): boolean {
  return new URLSearchParams(search).get(VIEW_PARAM) === VIEW_VALUE;
}
