export const ROUTE = '/awards';
export const TEXT = {
  heading: 'รางวัล',
} as const;
