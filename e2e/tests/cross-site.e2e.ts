import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, test } from '../fixtures';
import { bar } from '../app';

/** A page of another program on this machine: same host, another port. */
function otherPage(appOrigin: string): Promise<{ server: Server; url: string }> {
  const attempt = (name: string) =>
    JSON.stringify({ name, eventDate: null, venue: null, format: 'hat' });
  // A text/plain form posts `name=value`; the name carries the JSON's start.
  const formField = attempt('จากฟอร์ม').slice(0, -1) + ',"x":"';
  const html = `<!doctype html><meta charset="utf-8"><title>other</title>
<form id="f" method="POST" action="${appOrigin}/invoke/create_tournament" enctype="text/plain" target="sink">
  <input type="hidden" name='${formField}' value='"}'>
</form>
<iframe name="sink" id="sink"></iframe>
<script>
  const sink = document.getElementById('sink');
  fetch('${appOrigin}/invoke/create_tournament', {
    method: 'POST', mode: 'no-cors', credentials: 'include',
    headers: { 'Content-Type': 'text/plain' },
    body: ${JSON.stringify(attempt('จาก fetch'))},
  }).catch(() => {}).finally(() => {
    sink.addEventListener('load', () => { document.title = 'done'; }, { once: true });
    document.getElementById('f').submit();
  });
</script>`;
  const server = createServer((_req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(html);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as AddressInfo;
      resolve({ server, url: `http://127.0.0.1:${port}/` });
    });
  });
}

test('a page served from another local port cannot create tournaments', async ({ start }) => {
  // Signed in: the browser holds the server's cookie, which it also sends
  // along with requests that pages on other ports of 127.0.0.1 make.
  const { page, origin } = await start();
  await expect(bar(page).locator('em')).toBeVisible();

  const other = await otherPage(origin);
  try {
    await page.goto(other.url);
    await expect(page).toHaveTitle('done');
  } finally {
    other.server.close();
  }

  await page.goto(origin + '/');
  await expect(bar(page).locator('em')).toHaveText('ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง');
  const listed = await page.evaluate(async () => {
    const r = await fetch('/invoke/list_tournaments', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{}',
    });
    return (await r.json()) as unknown[];
  });
  expect(listed).toEqual([]);
});
