export const TEXT = {
  heading: 'กระดานคะแนน',
} as const;
