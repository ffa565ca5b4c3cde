import { describe, expect, it, vi } from 'vitest';
import { UPDATE_TEXT } from './strings';
import {
  bannerHeadline,
  bannerVisible,
  downloadingText,
  downloadPackage,
  fetchManifest,
  manualCheckMessage,
  megabytes,
  serverAddress,
  UpdateStore,
  type FetchLike,
  type UpdateInfo,
} from './update';

const info: UpdateInfo = {
  version: '0.7.7',
  date: '2025-03-01',
  notes: 'แก้การพิมพ์ใบคะแนน',
  url: 'download/Kestrune-0.7.7-linux-x86_64.zip',
  size: 10,
};

/** A body delivered in the given pieces, optionally failing after them. */
function streamed(pieces: number[][], failAtEnd = false): Response {
  const queue = [...pieces];
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      const next = queue.shift();
      if (next) controller.enqueue(new Uint8Array(next));
      else if (failAtEnd) controller.error(new TypeError('network error'));
      else controller.close();
    },
  });
  return new Response(body, { status: 200 });
}

describe('update notice values', () => {
  it('shows sizes in megabytes with one decimal', () => {
    expect(megabytes(0)).toBe('0.0 MB');
    expect(megabytes(1048576)).toBe('1.0 MB');
    expect(megabytes(25_800_000)).toBe('24.6 MB');
  });

  it('joins the server address and a path with one "/"', () => {
    expect(serverAddress('https://u.example', 'download/a.zip')).toBe(
      'https://u.example/download/a.zip',
    );
    expect(serverAddress('https://u.example/', '/download/update.json')).toBe(
      'https://u.example/download/update.json',
    );
    expect(serverAddress('http://127.0.0.1:9000/kestrune', 'download/a.zip')).toBe(
      'http://127.0.0.1:9000/kestrune/download/a.zip',
    );
  });

  it('writes the banner and the side-bar texts', () => {
    expect(bannerHeadline(info)).toBe('มีเวอร์ชันใหม่ 0.7.7 — แก้การพิมพ์ใบคะแนน');
    expect(bannerHeadline({ ...info, notes: null })).toBe('มีเวอร์ชันใหม่ 0.7.7');
    expect(downloadingText(0.426, 25_800_000)).toBe('กำลังดาวน์โหลด 42% (24.6 MB)');
    expect(manualCheckMessage(info)).toBe('มีเวอร์ชันใหม่ 0.7.7 — กด "อัปเดตเลย" ที่แถบสีน้ำเงินด้านบน');
    expect(manualCheckMessage(null)).toBe('เป็นเวอร์ชันล่าสุดแล้ว');
    expect(UPDATE_TEXT.confirm('0.7.7')).toBe(
      'อัปเดตเป็นเวอร์ชัน 0.7.7?\n\nโปรแกรมจะปิดแล้วเปิดใหม่เอง — ข้อมูลไม่หาย แต่ช่องที่พิมพ์ค้างไว้และยังไม่ได้บันทึกจะหาย',
    );
  });

  it('hides the banner without info, and for a dismissed version unless a download runs', () => {
    const idle = { kind: 'idle' } as const;
    const base = { info, checking: false, dismissedVersion: null };
    expect(bannerVisible({ ...base, info: null }, idle)).toBe(false);
    expect(bannerVisible(base, idle)).toBe(true);
    expect(bannerVisible({ ...base, dismissedVersion: '0.7.7' }, idle)).toBe(false);
    expect(bannerVisible({ ...base, dismissedVersion: '0.7.6' }, idle)).toBe(true);
    expect(
      bannerVisible({ ...base, dismissedVersion: '0.7.7' }, { kind: 'downloading', progress: 0 }),
    ).toBe(true);
  });
});

describe('fetching the manifest', () => {
  it('asks for /download/update.json past every cache', async () => {
    const fetchImpl = vi.fn<FetchLike>(() => Promise.resolve(new Response('{"payload":""}')));
    await expect(fetchManifest('https://u.example', fetchImpl)).resolves.toBe('{"payload":""}');
    expect(fetchImpl).toHaveBeenCalledWith('https://u.example/download/update.json', {
      cache: 'no-store',
    });
  });

  it('names an unreachable server and an error status', async () => {
    await expect(
      fetchManifest('https://u.example', () => Promise.reject(new TypeError('Failed to fetch'))),
    ).rejects.toThrow('ต่ออินเทอร์เน็ตไม่ได้ — ตรวจการเชื่อมต่อแล้วลองใหม่');
    await expect(
      fetchManifest('https://u.example', () =>
        Promise.resolve(new Response('gone', { status: 404 })),
      ),
    ).rejects.toThrow('ตรวจอัปเดตไม่สำเร็จ (404) — ลองใหม่ภายหลัง');
  });
});

describe('downloading the package', () => {
  it('reads the body piece by piece with progress', async () => {
    const progress: number[] = [];
    const bytes = await downloadPackage(
      'https://u.example/p.zip',
      5,
      () => Promise.resolve(streamed([[1, 2], [3], [4, 5]])),
      (p) => progress.push(p),
    );
    expect([...bytes]).toEqual([1, 2, 3, 4, 5]);
    expect(progress).toEqual([0.4, 0.6, 1]);
  });

  it('hands over what arrived when the network cuts the body short', async () => {
    const bytes = await downloadPackage(
      'x',
      5,
      () => Promise.resolve(streamed([[1, 2]], true)),
      () => {},
    );
    expect([...bytes]).toEqual([1, 2]);
  });

  it('refuses a body longer than announced, an error status and no connection', async () => {
    await expect(
      downloadPackage(
        'x',
        2,
        () => Promise.resolve(streamed([[1, 2], [3]])),
        () => {},
      ),
    ).rejects.toThrow('ไฟล์อัปเดตใหญ่กว่าที่ควรเป็น — ลองใหม่อีกครั้ง');
    await expect(
      downloadPackage(
        'x',
        2,
        () => Promise.resolve(new Response('', { status: 503 })),
        () => {},
      ),
    ).rejects.toThrow('โหลดไฟล์อัปเดตไม่สำเร็จ (503)');
    await expect(
      downloadPackage(
        'x',
        2,
        () => Promise.reject(new TypeError('offline')),
        () => {},
      ),
    ).rejects.toThrow('ต่ออินเทอร์เน็ตไม่ได้ — ลองใหม่อีกครั้ง');
  });
});

describe('the shared update state', () => {
  function store(answers: (() => Promise<UpdateInfo | null>)[], server = 'https://u.example') {
    const fetchImpl = vi.fn<FetchLike>(() => Promise.resolve(new Response('manifest')));
    const checkUpdate = vi.fn((manifest: string) => {
      expect(manifest).toBe('manifest');
      const next = answers.shift();
      return next ? next() : Promise.resolve(null);
    });
    const s = new UpdateStore({
      server: () => Promise.resolve(server),
      fetch: fetchImpl,
      checkUpdate,
    });
    return { s, fetchImpl, checkUpdate };
  }

  it('makes no request at all without an update server', async () => {
    const { s, fetchImpl } = store([], '');
    await expect(s.check(true)).resolves.toBeNull();
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it('keeps "later" through automatic checks; a manual check clears it', async () => {
    const { s } = store([
      () => Promise.resolve(info),
      () => Promise.resolve(info),
      () => Promise.resolve(info),
    ]);
    await s.check(false);
    s.dismiss();
    expect(s.getState().dismissedVersion).toBe('0.7.7');
    await s.check(false);
    expect(s.getState()).toMatchObject({ info, dismissedVersion: '0.7.7', checking: false });
    await s.check(true);
    expect(s.getState().dismissedVersion).toBeNull();
  });

  it('automatic failures keep the info and say nothing; manual ones pass the message on', async () => {
    const { s } = store([
      () => Promise.resolve(info),
      () => Promise.reject(new Error('ไฟล์รายการอัปเดตไม่ถูกต้อง')),
      () => Promise.reject(new Error('ไฟล์รายการอัปเดตไม่ถูกต้อง')),
    ]);
    await s.check(false);
    await expect(s.check(false)).resolves.toEqual(info);
    expect(s.getState().info).toEqual(info);
    await expect(s.check(true)).rejects.toThrow('ไฟล์รายการอัปเดตไม่ถูกต้อง');
    expect(s.getState().checking).toBe(false);
  });

  it('does not start a second request while a check runs', async () => {
    let finish: (value: UpdateInfo | null) => void = () => {};
    const { s, fetchImpl } = store([() => new Promise((resolve) => (finish = resolve))]);
    const seen: boolean[] = [];
    s.subscribe(() => seen.push(s.getState().checking));
    const automatic = s.check(false);
    await vi.waitFor(() => expect(fetchImpl).toHaveBeenCalledTimes(1));
    await expect(s.check(true)).resolves.toBeNull();
    finish(info);
    await expect(automatic).resolves.toEqual(info);
    expect(fetchImpl).toHaveBeenCalledTimes(1);
    expect(seen[0]).toBe(true);
    expect(seen.at(-1)).toBe(false);
  });
});
