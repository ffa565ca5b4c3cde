export const TEXT = {
  heading: 'แฮนดิแคป',
} as const;
