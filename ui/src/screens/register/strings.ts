export const ROUTE = '/register';
export const TEXT = {
  heading: 'ลงทะเบียนนักกีฬา',
} as const;
