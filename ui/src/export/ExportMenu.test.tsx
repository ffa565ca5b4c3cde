// @vitest-environment happy-dom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { freshRootPerTest } from '../testing/freshRoot';
import { ExportMenu } from './ExportMenu';
import type { ExportServices } from './exportActions';
import { PrintHeader } from './PrintHeader';
import { thaiLongDate } from '../rules';

const view = freshRootPerTest();

const menuButton = () =>
  view.host.querySelector<HTMLButtonElement>('button[aria-haspopup="menu"]')!;
const entryLabels = () =>
  Array.from(view.host.querySelectorAll('[role="menuitem"] .dropdown-label')).map(
    (e) => e.textContent,
  );

function choose(label: string) {
  act(() => menuButton().click());
  const entry = Array.from(view.host.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')).find(
    (e) => e.querySelector('.dropdown-label')?.textContent === label,
  );
  act(() => entry!.click());
}

/** Lets the export's awaited steps run to the next point where it waits on a test's promise. */
async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });
}

describe('ExportMenu', () => {
  it('offers PDF and Excel by default, all three in their order when asked', () => {
    act(() => view.root.render(<ExportMenu title="ก" tournament={null} />));
    act(() => menuButton().click());
    expect(entryLabels()).toEqual(['PDF', 'Excel']);
    act(() =>
      view.root.render(
        <ExportMenu title="ก" tournament={null} formats={['excel', 'csv', 'pdf']} />,
      ),
    );
    expect(entryLabels()).toEqual(['PDF', 'Excel', 'CSV']);
    expect(view.host.querySelector('.export-menu')!.classList.contains('no-print')).toBe(true);
  });

  it('is busy while an export runs, then shows the outcome beside the button', async () => {
    let finish: (path: string | null) => void = () => {};
    const services: Partial<ExportServices> = {
      collectTables: () => [{ name: 'ก', headers: ['ชื่อ'], rows: [['ข']] }],
      saveFileDialog: () => new Promise((resolve) => (finish = resolve)),
      // The core answers the path it wrote, with the extension it added.
      invoke: () => Promise.resolve('/tmp/ผล.xlsx'),
    };
    act(() => view.root.render(<ExportMenu title="ผล" tournament={null} services={services} />));
    expect(menuButton().textContent).toBe('Export ▾');
    choose('Excel');
    expect(view.host.querySelector('[role="menu"]')).toBeNull();
    expect(menuButton().textContent).toBe('กำลังส่งออก...');
    expect(menuButton().disabled).toBe(true);
    await settle();
    expect(menuButton().textContent).toBe('กำลังส่งออก...');
    finish('/tmp/ผล');
    await settle();
    expect(menuButton().textContent).toBe('Export ▾');
    expect(menuButton().disabled).toBe(false);
    expect(view.host.querySelector('[role="status"]')!.textContent).toBe('บันทึกแล้ว: ผล.xlsx');
  });

  it('shows a failure as an alert and clears it at the next export', async () => {
    let tables: ExportServices['collectTables'] = () => [];
    const services: Partial<ExportServices> = {
      collectTables: () => tables(),
      saveFileDialog: () => Promise.resolve(null),
    };
    act(() => view.root.render(<ExportMenu title="ผล" tournament={null} services={services} />));
    choose('Excel');
    await settle();
    expect(view.host.querySelector('[role="alert"]')!.textContent).toBe('ไม่มีข้อมูลให้ส่งออก');
    tables = () => [{ name: 'ก', headers: [], rows: [[1]] }];
    choose('Excel');
    await settle();
    expect(view.host.querySelector('[role="alert"], [role="status"]')).toBeNull();
  });
});

describe('PrintHeader', () => {
  it('shows product, print date, title and the tournament line, on paper only', () => {
    const now = new Date(2024, 5, 1, 10, 0);
    act(() =>
      view.root.render(
        <PrintHeader
          title="รายชื่อนักกีฬา — บุคคล"
          subtitle="12 คน"
          tournament={{ name: 'ชิงถ้วย', venue: 'สนามกลาง' }}
          now={now}
        />,
      ),
    );
    const header = view.host.querySelector('header')!;
    expect(header.classList.contains('print-only')).toBe(true);
    expect(
      Array.from(header.querySelectorAll('.print-header-top span')).map((s) => s.textContent),
    ).toEqual(['Kestrune', 'พิมพ์เมื่อ ' + thaiLongDate('2024-06-01')]);
    expect(header.querySelector('h1')!.textContent).toBe('รายชื่อนักกีฬา — บุคคล');
    expect(header.querySelector('.print-header-line')!.textContent).toBe(
      'ชิงถ้วย · สนามกลาง · 12 คน',
    );
  });

  it('takes the print date again just before printing', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(new Date(2024, 5, 1, 23, 59));
      act(() => view.root.render(<PrintHeader title="ผล" tournament={null} />));
      const date = () => view.host.querySelectorAll('.print-header-top span')[1]!.textContent;
      expect(date()).toBe('พิมพ์เมื่อ ' + thaiLongDate('2024-06-01'));
      expect(view.host.querySelector('.print-header-line')).toBeNull();
      vi.setSystemTime(new Date(2024, 5, 2, 0, 1));
      act(() => {
        window.dispatchEvent(new Event('beforeprint'));
      });
      expect(date()).toBe('พิมพ์เมื่อ ' + thaiLongDate('2024-06-02'));
    } finally {
      vi.useRealTimers();
    }
  });
});
