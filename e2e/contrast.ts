// The contrast check of axe-core, run on whatever a page shows at the moment.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from '@playwright/test';

const axeSource = readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);

interface AxeNode {
  target: string[];
  html: string;
  failureSummary?: string;
}
interface AxeRule {
  id: string;
  nodes: AxeNode[];
}
interface AxeResult {
  violations: AxeRule[];
  incomplete: AxeRule[];
}

const describe = (n: AxeNode, summary: string) =>
  `${n.target.join(' ')}: ${summary.replace(/\s+/g, ' ').trim()} — ${n.html.slice(0, 120)}`;

/**
 * Every text on the page whose contrast with its background is below WCAG AA
 * (4.5:1, or 3:1 for large text), as "selector: what was measured". Texts of
 * disabled controls are left out, as WCAG leaves them out. axe-core leaves
 * texts over a gradient undecided; those are measured here against every
 * colour stop of the gradient, with the translucent layers between.
 */
export async function contrastProblems(page: Page): Promise<string[]> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  if (!(await page.evaluate(() => 'axe' in window)))
    await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() =>
    (
      window as unknown as {
        axe: { run: (context: unknown, options: unknown) => Promise<AxeResult> };
      }
    ).axe.run(document, { runOnly: { type: 'rule', values: ['color-contrast'] } }),
  );
  const found = result.violations.flatMap((v) =>
    v.nodes.map((n) => describe(n, n.failureSummary ?? '')),
  );
  const overGradients = result.incomplete
    .flatMap((v) => v.nodes)
    .filter((n) => /gradient/.test(n.failureSummary ?? ''));
  for (const n of overGradients) {
    const measured = await page.evaluate(gradientContrast, n.target);
    if (measured && measured.ratio < measured.needed)
      found.push(
        describe(
          n,
          `contrast ${measured.ratio.toFixed(2)} over the gradient, needs ${measured.needed}`,
        ),
      );
  }
  return found;
}

/** The lowest contrast of an element's text over the colour stops of the gradient behind it. */
function gradientContrast(target: string[]): { ratio: number; needed: number } | null {
  type Rgba = [number, number, number, number];
  const el = document.querySelector(target.join(' '));
  if (!el) return null;
  const parse = (text: string): Rgba[] =>
    [...text.matchAll(/rgba?\(([^)]+)\)/g)].map((m) => {
      const [r, g, b, a] = m[1].split(/[ ,/]+/).map(Number);
      return [r, g, b, a ?? 1];
    });
  const over = (top: Rgba, under: Rgba): Rgba => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1) as Rgba;
  };
  const luminance = (c: Rgba) => {
    const [r, g, b] = [0, 1, 2].map((i) => {
      const v = c[i] / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const style = getComputedStyle(el);
  const text = parse(style.color)[0];
  // Translucent backgrounds between the text and the gradient, innermost first.
  const layers: Rgba[] = [];
  let opacity = 1;
  let stops: Rgba[] = [];
  for (let node: Element | null = el; node; node = node.parentElement) {
    const s = getComputedStyle(node);
    opacity *= Number(s.opacity);
    if (s.backgroundImage.includes('gradient')) {
      stops = parse(s.backgroundImage);
      break;
    }
    const bg = parse(s.backgroundColor)[0];
    if (bg && bg[3] > 0) layers.push(bg);
  }
  if (stops.length === 0) return null;
  let ratio = Infinity;
  for (const stop of stops) {
    const back = layers.reduceRight(
      (under, layer) => over(layer, under),
      over(stop, [255, 255, 255, 1]),
    );
    const front = over([text[0], text[1], text[2], text[3] * opacity], back);
    const [hi, lo] = [luminance(front), luminance(back)].sort((a, b) => b - a);
    ratio = Math.min(ratio, (hi + 0.05) / (lo + 0.05));
  }
  const size = parseFloat(style.fontSize);
  const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
  return { ratio, needed: large ? 3 : 4.5 };
}
