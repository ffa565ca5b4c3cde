export const ROUTE = '/ranking';
export const TEXT = {
  heading: 'การจัดอันดับ',
} as const;
