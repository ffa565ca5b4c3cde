import { describe, expect, it } from 'vitest';
import { DESKTOP_EVENT, makeDesktop } from './desktop';

function shell(status: number, body: string) {
  const calls: { route: string; body: unknown }[] = [];
  const target = new EventTarget();
  const desktop = makeDesktop(
    (input, init) => {
      calls.push({ route: input, body: JSON.parse(init?.body as string) });
      expect(init?.method).toBe('POST');
      return Promise.resolve(new Response(body, { status }));
    },
    () => target,
  );
  return { desktop, calls, target };
}

describe('desktop dialogs', () => {
  it('asks the open dialog for one file with the named filters', async () => {
    const { desktop, calls } = shell(200, '"/home/u/สำรอง.db"');
    const path = await desktop.openFile({
      filters: [{ name: 'Woodball Database', extensions: ['db'] }],
    });
    expect(path).toBe('/home/u/สำรอง.db');
    expect(calls).toEqual([
      {
        route: '/platform/dialog/open',
        body: { filters: [{ name: 'Woodball Database', extensions: ['db'] }], multiple: false },
      },
    ]);
  });

  it('proposes the file name to the save dialog', async () => {
    const { desktop, calls } = shell(200, '"/tmp/x.xlsx"');
    await expect(
      desktop.saveFile({
        defaultPath: 'แม่แบบสูตรรางวัล.xlsx',
        filters: [{ name: 'Excel', extensions: ['xlsx'] }],
      }),
    ).resolves.toBe('/tmp/x.xlsx');
    expect(calls[0]!.route).toBe('/platform/dialog/save');
    expect(calls[0]!.body).toEqual({
      defaultPath: 'แม่แบบสูตรรางวัล.xlsx',
      filters: [{ name: 'Excel', extensions: ['xlsx'] }],
    });
  });

  it.each(['null', '""', ''])('a cancelled dialog (%j) answers null', async (body) => {
    await expect(
      shell(200, body).desktop.saveFile({ defaultPath: 'a.db', filters: [] }),
    ).resolves.toBeNull();
  });

  it("a refusal carries the shell's message", async () => {
    const { desktop } = shell(400, '"นามสกุลไฟล์ไม่ถูกต้อง: a b"');
    await expect(desktop.openFile({ filters: [] })).rejects.toThrow('นามสกุลไฟล์ไม่ถูกต้อง: a b');
  });

  it('a refusal that is not a message names the route and status', async () => {
    await expect(shell(500, '').desktop.openFile({ filters: [] })).rejects.toThrow(
      '/platform/dialog/open (500)',
    );
  });
});

describe('desktop windows', () => {
  it('opens a window with its label, page, title, size and place', async () => {
    const { desktop, calls } = shell(200, 'true');
    const options = {
      label: 'ranking-display-1',
      url: '/?view=ranking-display&event=%E0%B8%97%E0%B8%B5%E0%B8%A1',
      title: 'อันดับทีม — ทัวร์',
      width: 1280,
      height: 800,
      x: 120,
      y: 120,
    };
    await desktop.openWindow(options);
    expect(calls).toEqual([{ route: '/platform/window/open', body: options }]);
  });

  it('finds, focuses and closes by label', async () => {
    const { desktop, calls } = shell(200, 'true');
    await expect(desktop.findWindow('ranking-display')).resolves.toBe(true);
    await expect(desktop.focusWindow('ranking-display')).resolves.toBe(true);
    await expect(desktop.closeWindow('ranking-display')).resolves.toBe(true);
    expect(calls.map((c) => c.route)).toEqual([
      '/platform/window/find',
      '/platform/window/focus',
      '/platform/window/close',
    ]);
    expect(calls.every((c) => (c.body as { label: string }).label === 'ranking-display')).toBe(
      true,
    );
  });

  it('a window that is not open is not found', async () => {
    await expect(shell(200, 'false').desktop.findWindow('ranking-display-3')).resolves.toBe(false);
  });

  it('full screen without a label is for the asking window', async () => {
    const { desktop, calls } = shell(200, 'true');
    await desktop.setFullscreen(true);
    expect(calls[0]).toEqual({
      route: '/platform/window/fullscreen',
      body: { label: null, fullscreen: true },
    });
    await expect(shell(200, 'null').desktop.isFullscreen('gone')).resolves.toBeNull();
    await expect(shell(200, 'false').desktop.isFullscreen()).resolves.toBe(false);
  });
});

describe('desktop events', () => {
  it('emits the event name and payload to the shell', async () => {
    const { desktop, calls } = shell(200, 'null');
    const message = {
      tournamentId: 't',
      date: '',
      divisions: ['all'],
      divisionsByEvent: { ทีม: ['all'] },
    };
    await desktop.emit('ranking-display:show', message);
    expect(calls).toEqual([
      { route: '/platform/event/emit', body: { event: 'ranking-display:show', payload: message } },
    ]);
  });

  it('hands listeners the payload of their event only, until they stop', () => {
    const { desktop, target } = shell(200, 'null');
    const seen: unknown[] = [];
    const stop = desktop.listen('ranking-display:show', (p) => seen.push(p));
    const fire = (event: string, payload: unknown) =>
      target.dispatchEvent(new CustomEvent(DESKTOP_EVENT, { detail: { event, payload } }));
    fire('ranking-display:show', { tournamentId: 'a' });
    fire('something-else', 1);
    target.dispatchEvent(new CustomEvent(DESKTOP_EVENT));
    stop();
    fire('ranking-display:show', { tournamentId: 'b' });
    expect(seen).toEqual([{ tournamentId: 'a' }]);
  });
});
