const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

const thaiLongFormat = new Intl.DateTimeFormat('th-TH-u-ca-buddhist-nu-latn', {
  day: 'numeric',
  month: 'long',
  year: 'numeric',
});

/** Reads YYYY-MM-DD as local midnight; null for anything that is not a real calendar date. */
export function parseIsoDate(text: string): Date | null {
  const match = ISO_DATE.exec(text);
  if (!match) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  const date = new Date(year, month - 1, day);
  date.setFullYear(year); // years below 100 would otherwise be read as 19xx
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day)
    return null;
  return date;
}

/** "2024-06-01" → "1 มิถุนายน 2567"; text that is not a valid date comes back unchanged. */
export function thaiLongDate(text: string): string {
  const date = parseIsoDate(text);
  return date ? thaiLongFormat.format(date) : text;
}

/** Today's date in UTC as YYYY-MM-DD. */
export function utcDateText(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
