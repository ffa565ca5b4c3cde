import { useState } from 'react';
import { errorText, live } from '../platform';
import { usePersistedValue } from '../rules';
import { isBoolean } from '../rules';
import { QrCode } from '../display/QrCode';
import { isLoopbackUrl } from './address';
import { ON_DISPLAY_KEY, TEXT } from './strings';
import { useLiveStatus } from './useLiveStatus';
import './live.css';

/** Whether the display windows show the live page's QR code (on unless unticked). */
export function useLiveOnDisplay() {
  return usePersistedValue(ON_DISPLAY_KEY, true, isBoolean);
}

/**
 * The switch of the live page in the ranking screen's display panel and,
 * while it is on, the address and QR code the spectators use.
 */
export function LivePanel() {
  const status = useLiveStatus();
  const [onDisplay, setOnDisplay] = useLiveOnDisplay();
  // What the organiser just asked for, until the shell has answered: the box
  // shows the click at once, even while the port takes a moment to open.
  const [pending, setPending] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);

  const toggle = (wanted: boolean) => {
    setPending(wanted);
    (wanted ? live.start() : live.stop()).then(
      () => {
        setPending(null);
        setError(null);
      },
      (e: unknown) => {
        setPending(null);
        setError((wanted ? TEXT.startFailed : TEXT.stopFailed)(errorText(e)));
      },
    );
  };

  const [url, ...others] = status.urls;
  return (
    <div className="live-panel">
      <label className="check" title={TEXT.switchTip}>
        <input
          type="checkbox"
          checked={pending ?? status.on}
          disabled={pending !== null}
          onChange={(e) => toggle(e.target.checked)}
        />
        {TEXT.switchLabel}
        {pending === true && <span className="muted"> {TEXT.switching}</span>}
      </label>
      {status.on && url !== undefined && (
        <div className="live-address">
          <QrCode text={url} size="7.5rem" />
          <div className="live-address-text">
            <div>{TEXT.scanHint}</div>
            <a className="live-url" href={url} target="_blank" rel="noreferrer">
              {url}
            </a>
            {isLoopbackUrl(url) && <p className="error-text">{TEXT.noNetwork}</p>}
            {others.length > 0 && (
              <div className="muted live-others">{TEXT.otherAddresses + others.join(', ')}</div>
            )}
            <label className="check">
              <input
                type="checkbox"
                checked={onDisplay}
                onChange={(e) => setOnDisplay(e.target.checked)}
              />
              {TEXT.onDisplay}
            </label>
            <p className="hint">{TEXT.privacy}</p>
          </div>
        </div>
      )}
      {error !== null && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
