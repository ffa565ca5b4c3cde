export const TEXT = {
  heading: 'การจัดอันดับ',
} as const;
