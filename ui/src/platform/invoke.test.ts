import { describe, expect, it } from 'vitest';
import {
  CommandError,
  errorText,
  makeInvoke,
  makeInvokeBytes,
  makeInvokeUnread,
  NETWORK_FAILURE,
} from './invoke';

function answering(status: number, body: string) {
  const calls: { input: string; init: RequestInit | undefined }[] = [];
  const invoke = makeInvoke((input, init) => {
    calls.push({ input, init });
    return Promise.resolve(new Response(body, { status }));
  });
  return { invoke, calls };
}

describe('invoke', () => {
  it('posts the arguments as a JSON object to /invoke/<command>', async () => {
    const { invoke, calls } = answering(200, 'null');
    await invoke('update_tournament', {
      tournamentId: 't',
      name: 'ก',
      eventDate: null,
      venue: null,
    });
    expect(calls).toHaveLength(1);
    expect(calls[0]!.input).toBe('/invoke/update_tournament');
    expect(calls[0]!.init?.method).toBe('POST');
    expect(JSON.parse(calls[0]!.init?.body as string)).toEqual({
      tournamentId: 't',
      name: 'ก',
      eventDate: null,
      venue: null,
    });
    expect(new Headers(calls[0]!.init?.headers).get('Content-Type')).toBe('application/json');
  });

  it('sends an empty object when there are no arguments', async () => {
    const { invoke, calls } = answering(200, '[]');
    await invoke('list_tournaments');
    expect(calls[0]!.init?.body).toBe('{}');
  });

  it.each([
    ['null', null],
    ['', null],
    ['[{"id":"a"}]', [{ id: 'a' }]],
    ['{"gates":9}', { gates: 9 }],
    ['"ข้อความ"', 'ข้อความ'],
  ])('status 200 with %j resolves to %j', async (body, expected) => {
    await expect(answering(200, body).invoke('x')).resolves.toEqual(expected);
  });

  it.each([
    [500, '"อ่านไฟล์ config.json ไม่ได้ (syntax error)"', 'อ่านไฟล์ config.json ไม่ได้ (syntax error)'],
    [400, '"unknown command: get_athletes"', 'unknown command: get_athletes'],
    [404, '"ไม่พบ \\"ไฟล์\\""', 'ไม่พบ "ไฟล์"'],
    [403, 'forbidden', 'ทำรายการไม่สำเร็จ (รหัส 403)'],
    [500, '', 'ทำรายการไม่สำเร็จ (รหัส 500)'],
    [500, '{"error":"x"}', 'ทำรายการไม่สำเร็จ (รหัส 500)'],
  ])('status %i with %j rejects with %j', async (status, body, message) => {
    const failure = await answering(status, body)
      .invoke('x')
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect(errorText(failure)).toBe(message);
  });

  it('turns a network failure into a Thai message', async () => {
    const invoke = makeInvoke(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(invoke('list_tournaments')).rejects.toThrow(NETWORK_FAILURE);
  });

  it('refuses an answer that is not JSON', async () => {
    await expect(answering(200, '<html>').invoke('get_app_config')).rejects.toThrow(
      /get_app_config/,
    );
  });
});

describe('errorText', () => {
  it.each([
    [new Error('ข้อความ'), 'ข้อความ'],
    ['ข้อความ', 'ข้อความ'],
    [42, '42'],
  ])('%j → %j', (error, expected) => {
    expect(errorText(error)).toBe(expected);
  });
});

describe('invokeBytes', () => {
  it('posts the bytes themselves as the body and reads answers as invoke does', async () => {
    const calls: RequestInit[] = [];
    const send = (status: number, body: string) =>
      makeInvokeBytes((_input, init) => {
        calls.push(init ?? {});
        return Promise.resolve(new Response(body, { status }));
      });
    await expect(
      send(200, 'null')('install_update', new Uint8Array([80, 75, 3, 4])),
    ).resolves.toBeNull();
    expect([...(calls[0]!.body as Uint8Array)]).toEqual([80, 75, 3, 4]);
    expect((calls[0]!.headers as Record<string, string>)['Content-Type']).toBe(
      'application/octet-stream',
    );
    await expect(
      send(400, '"ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง"')(
        'install_update',
        new Uint8Array(),
      ),
    ).rejects.toThrow('ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง');
    const offline = makeInvokeBytes(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(offline('install_update', new Uint8Array())).rejects.toThrow(NETWORK_FAILURE);
  });
});

describe('invokeUnread', () => {
  const sender = (status: number, body: string) =>
    makeInvokeUnread(() => Promise.resolve(new Response(body, { status })));

  it('resolves on success whatever the body, which nobody reads', async () => {
    await expect(sender(200, 'null')('set_gate_score', { strokes: 3 })).resolves.toBeNull();
    await expect(sender(200, '<html>')('set_gate_score', {})).resolves.toBeNull();
  });

  it.each([
    [400, '"FOREIGN KEY constraint failed"', 'FOREIGN KEY constraint failed'],
    [403, 'forbidden', 'ทำรายการไม่สำเร็จ (รหัส 403)'],
    [507, '"หน่วยความจำไม่พอ"', 'หน่วยความจำไม่พอ'],
  ])('status %i with %j rejects with %j, as invoke does', async (status, body, message) => {
    const failure = await sender(status, body)('set_gate_score', {}).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect(errorText(failure)).toBe(message);
  });

  it('turns a network failure into a Thai message', async () => {
    const offline = makeInvokeUnread(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(offline('set_gate_score', {})).rejects.toThrow(NETWORK_FAILURE);
  });
});
