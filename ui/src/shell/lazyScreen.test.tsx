// @vitest-environment happy-dom
import { act, Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { freshRootPerTest } from '../testing/freshRoot';
import { lazyScreen, ScreenFailure } from './lazyScreen';
import { SCREEN_FAILED } from './strings';

const view = freshRootPerTest();

function Shown() {
  return <p>หน้าจอพร้อม</p>;
}

async function show(resetKey: string, screen: React.ReactNode) {
  await act(async () => {
    view.root.render(
      <ScreenFailure resetKey={resetKey}>
        <Suspense fallback={null}>{screen}</Suspense>
      </ScreenFailure>,
    );
    await Promise.resolve(); // lets the screen's script promise settle
  });
}

describe('lazyScreen and ScreenFailure', () => {
  it('shows the named export once its script has arrived', async () => {
    const Screen = lazyScreen(() => Promise.resolve({ Shown, Other: () => null }), 'Shown');
    await show('/a', <Screen />);
    expect(view.host.textContent).toBe('หน้าจอพร้อม');
  });

  it('puts a message with a reload button in place of a screen that cannot be read, until the address changes', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const Broken = lazyScreen(() => Promise.reject(new Error('404 /assets/x.js')), 'Shown');
    await show('/a', <Broken />);
    const alert = view.host.querySelector('[role="alert"]');
    expect(alert?.textContent).toContain(SCREEN_FAILED);
    expect(alert?.querySelector('button')).not.toBeNull();

    // The same address keeps the message; another one shows its screen again.
    await show('/a', <Shown />);
    expect(view.host.querySelector('[role="alert"]')).not.toBeNull();
    await show('/b', <Shown />);
    expect(view.host.textContent).toBe('หน้าจอพร้อม');
  });

  it('draws a screen read ahead in the first render, and reads again one whose reading ahead failed', async () => {
    const Ahead = lazyScreen(() => Promise.resolve({ Shown }), 'Shown');
    await Ahead.preload();
    act(() => {
      view.root.render(
        <Suspense fallback={<p>รอ</p>}>
          <Ahead />
        </Suspense>,
      );
    });
    expect(view.host.textContent).toBe('หน้าจอพร้อม');

    let tries = 0;
    const Flaky = lazyScreen(() => {
      tries += 1;
      return tries === 1 ? Promise.reject(new Error('offline')) : Promise.resolve({ Shown });
    }, 'Shown');
    await expect(Flaky.preload()).rejects.toThrow('offline');
    await show('/c', <Flaky />);
    expect(tries).toBe(2);
    expect(view.host.textContent).toBe('หน้าจอพร้อม');
  });
});
