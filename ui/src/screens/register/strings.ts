export const TEXT = {
  heading: 'ลงทะเบียนนักกีฬา',
} as const;
