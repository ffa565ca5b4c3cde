export const TEXT = {
  heading: 'รางวัล',
} as const;
