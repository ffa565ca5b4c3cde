export const ROUTE = '/handicap';
export const TEXT = {
  heading: 'แฮนดิแคป',
} as const;
