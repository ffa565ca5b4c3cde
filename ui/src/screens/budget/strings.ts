export const TEXT = {
  heading: 'งบประมาณและการจ่ายเงิน',
} as const;
