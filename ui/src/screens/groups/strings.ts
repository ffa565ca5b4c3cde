export const TEXT = {
  heading: 'จัดกลุ่ม',
} as const;
