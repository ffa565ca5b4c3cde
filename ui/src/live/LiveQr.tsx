import { useEffect, useState } from 'react';
import { live } from '../platform';
import { browserStorage, readPersisted } from '../rules';
import { isBoolean } from '../rules';
import { DisplayQr } from '../display/QrCode';
import { ON_DISPLAY_KEY, LIVE_ROUND_MS, TEXT } from './strings';

/**
 * The live page's address while it is on and the organiser wants it on the
 * display windows, else null. A display window learns of the switch in the
 * main window by asking again every round.
 */
function useLiveQrUrl(): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    const ask = () => {
      const wanted = readPersisted(browserStorage(), ON_DISPLAY_KEY, true, isBoolean);
      live.status().then(
        (s) => current && setUrl(wanted && s.on ? (s.urls[0] ?? null) : null),
        () => current && setUrl(null),
      );
    };
    ask();
    const timer = setInterval(ask, LIVE_ROUND_MS);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, []);
  return url;
}

/** The live page's QR code for a display window's header, beside the download one. */
export function LiveQr() {
  const url = useLiveQrUrl();
  if (url === null) return null;
  return <DisplayQr text={url} label={TEXT.displayQrLabel} className="display-live-qr" />;
}
