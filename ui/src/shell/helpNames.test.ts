// The help page names buttons of other screens: it must name them as those
// screens show them. The shell holds both screens, so the check lives here.
import { describe, expect, it } from 'vitest';
import { rules } from '../rules';
import { TEXT as LIVE_TEXT } from '../live/strings';
import { TEXT as AWARDS_TEXT } from '../screens/awards/strings';
import { TEXT as RANKING_TEXT } from '../screens/ranking/strings';
import { TEXT as BOARD_TEXT } from '../screens/score-board/strings';
import { STATION_TEXT } from '../station-links/strings';
import { helpPanels } from '../screens/help/helpTexts';

describe('the help and the screens it names', () => {
  it('tells of prize sheets by the button the awards screen shows', () => {
    const prizes = helpPanels(rules).find((p) => p.heading === '🥇 รางวัล')!;
    const items = prizes.blocks.flatMap((b) => (b.kind === 'p' ? [b.text] : b.items));
    const sheets = items.find((t) => t.includes(`"${AWARDS_TEXT.addSheet}"`));
    expect(sheets).toBeDefined();
    expect(sheets).toContain('ทุกแผ่นใช้งบของประเภทนี้ร่วมกัน');
  });

  it('tells how to switch the phone page on by the labels the ranking screen shows', () => {
    const phones = helpPanels(rules).find((p) => p.heading === '📱 อันดับสดบนมือถือ')!;
    const steps = phones.blocks.find((b) => b.kind === 'ol');
    expect(steps?.kind === 'ol' && steps.items).toEqual([
      expect.stringContaining(`"${RANKING_TEXT.displayButton}"`),
      expect.stringContaining(`"${LIVE_TEXT.switchLabel}"`),
      expect.stringContaining(`"${LIVE_TEXT.onDisplay}"`),
    ]);
    const items = phones.blocks.flatMap((b) => (b.kind === 'p' ? [b.text] : b.items));
    expect(items.some((t) => t.includes('Wi-Fi เดียวกัน'))).toBe(true);
    expect(items.some((t) => t.includes('ทุก 5 วินาที') && t.includes('เกิน 30 วินาที'))).toBe(true);
  });

  it('tells how to set up scoring stations by the labels the score board shows', () => {
    const panel = helpPanels(rules).find((p) => p.heading.includes(STATION_TEXT.panelHeading))!;
    const steps = panel.blocks.find((b) => b.kind === 'ol');
    expect(steps?.kind === 'ol' && steps.items).toEqual([
      expect.stringContaining(`"${BOARD_TEXT.heading}"`),
      expect.stringContaining(`"${STATION_TEXT.addButton}"`),
      expect.stringContaining(`"${STATION_TEXT.copyButton}"`),
    ]);
    expect(steps?.kind === 'ol' && steps.items[0]).toContain(`"${STATION_TEXT.switchLabel}"`);
    const items = panel.blocks.flatMap((b) => (b.kind === 'p' ? [b.text] : b.items));
    const has = (...words: string[]) => items.some((t) => words.every((w) => t.includes(w)));
    expect(has('Wi-Fi เดียวกัน')).toBe(true);
    expect(has('QR', 'กุญแจ', 'ใบบันทึกคะแนน')).toBe(true);
    expect(has(`"${STATION_TEXT.revokeButton}"`, 'ใช้ไม่ได้')).toBe(true);
    expect(has(STATION_TEXT.historyKey, `"${STATION_TEXT.logButton}"`)).toBe(true);
  });
});
