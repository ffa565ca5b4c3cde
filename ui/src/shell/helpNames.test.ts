// The help page names buttons of other screens: it must name them as those
// screens show them. The shell holds both screens, so the check lives here.
import { describe, expect, it } from 'vitest';
import { rules } from '../rules';
import { TEXT as AWARDS_TEXT } from '../screens/awards/strings';
import { helpPanels } from '../screens/help/helpTexts';

describe('the help and the screens it names', () => {
  it('tells of prize sheets by the button the awards screen shows', () => {
    const prizes = helpPanels(rules).find((p) => p.heading === '🥇 รางวัล')!;
    const items = prizes.blocks.flatMap((b) => (b.kind === 'p' ? [b.text] : b.items));
    const sheets = items.find((t) => t.includes(`"${AWARDS_TEXT.addSheet}"`));
    expect(sheets).toBeDefined();
    expect(sheets).toContain('ทุกแผ่นใช้งบของประเภทนี้ร่วมกัน');
  });
});
