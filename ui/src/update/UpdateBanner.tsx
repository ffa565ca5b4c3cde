import { useEffect, useState } from 'react';
import { CommandError, commands, errorText, NETWORK_FAILURE, platformInfo } from '../platform';
import { CHECK_INTERVAL_MS, RESTART_POLL_MS, RESTART_WAIT_MS, UPDATE_TEXT } from './strings';
import {
  bannerHeadline,
  bannerVisible,
  downloadingText,
  downloadPackage,
  serverAddress,
  type BannerPhase,
  type UpdateInfo,
} from './update';
import { updateStore, useUpdateState } from './updateStore';

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * A browser station's server starts its new copy once the old one has ended;
 * the page reloads as soon as the new version answers.
 */
async function reloadWhenRestarted(oldVersion: string): Promise<void> {
  const until = Date.now() + RESTART_WAIT_MS;
  while (Date.now() < until) {
    await sleep(RESTART_POLL_MS);
    try {
      const response = await fetch('/platform/info', { cache: 'no-store' });
      const info = (await response.json()) as { version?: unknown } | null;
      if (response.ok && typeof info?.version === 'string' && info.version !== oldVersion) {
        window.location.reload();
        return;
      }
    } catch {
      // Still restarting.
    }
  }
  throw new CommandError(NETWORK_FAILURE, 'install_update');
}

/** Downloads the package and hands it to the core, which installs and restarts. */
async function install(info: UpdateInfo, onPhase: (phase: BannerPhase) => void): Promise<void> {
  const platform = await platformInfo();
  const bytes = await downloadPackage(
    serverAddress(platform.updateServer, info.url),
    info.size,
    (input, init) => fetch(input, init),
    (progress) => onPhase({ kind: 'downloading', progress }),
  );
  onPhase({ kind: 'installing' });
  try {
    await commands.install_update(bytes);
  } catch (error) {
    // The server ends while answering: that is its restart, not a failure.
    const restarting =
      platform.shell === 'server' &&
      error instanceof CommandError &&
      error.message === NETWORK_FAILURE;
    if (!restarting) throw error;
  }
  // The desktop application has ended by now; a browser station waits for its server.
  if (platform.shell === 'server') await reloadWhenRestarted(platform.version);
}

/** The blue band at the top of the main area offering a newer version. */
export function UpdateBanner() {
  const state = useUpdateState();
  const [phase, setPhase] = useState<BannerPhase>({ kind: 'idle' });
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    void updateStore.check(false);
    const timer = setInterval(() => void updateStore.check(false), CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);

  const info = state.info;
  if (info === null || !bannerVisible(state, phase)) return null;

  const updateNow = async () => {
    if (!window.confirm(UPDATE_TEXT.confirm(info.version))) return;
    setError(null);
    setPhase({ kind: 'downloading', progress: 0 });
    try {
      await install(info, setPhase);
    } catch (e) {
      setError(errorText(e));
      setPhase({ kind: 'idle' });
    }
  };

  return (
    <div className="update-banner" role="status">
      <div className="update-banner-text">
        <div>{bannerHeadline(info)}</div>
        {error !== null && <div className="update-banner-error">{error}</div>}
      </div>
      <div className="update-banner-actions">
        {phase.kind === 'installing' && <span>{UPDATE_TEXT.installing}</span>}
        {phase.kind === 'downloading' && <span>{downloadingText(phase.progress, info.size)}</span>}
        {phase.kind === 'idle' && (
          <>
            <button type="button" className="update-now" onClick={() => void updateNow()}>
              {UPDATE_TEXT.updateNow}
            </button>
            <button type="button" className="update-later" onClick={updateStore.dismiss}>
              {UPDATE_TEXT.later}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
