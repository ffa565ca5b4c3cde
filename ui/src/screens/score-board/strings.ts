export const ROUTE = '/score-board';
export const TEXT = {
  heading: 'กระดานคะแนน',
} as const;
