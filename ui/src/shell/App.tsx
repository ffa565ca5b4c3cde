import { Suspense, useEffect, useState } from 'react';
import { BrowserRouter } from 'react-router-dom';
import { LivePublisher } from '../live/LivePublisher';
import { isRankingDisplay } from '../display/strings';
import { AppRoutes } from './AppRoutes';
import { lazyScreen, ScreenFailure } from './lazyScreen';
import type { StartResult } from './startup';
import { APP_NAME, LOADING_TEXT } from './strings';
import { TournamentProvider } from './TournamentContext';

// The ranking display has a window of its own and is read only there.
const RankingDisplayScreen = lazyScreen(
  () => import('../screens/ranking-display/RankingDisplayScreen'),
  'RankingDisplayScreen',
);

function LoadingScreen({ error }: { error: string | null }) {
  return (
    <div className="loading-screen">
      <h1>{APP_NAME}</h1>
      {error === null ? (
        <p className="muted">{LOADING_TEXT}</p>
      ) : (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

/** `starting` is begun before the first render, so the core is asked while the page draws. */
export function App({ starting }: { starting: Promise<StartResult> }) {
  const [start, setStart] = useState<StartResult | null>(null);

  useEffect(() => {
    let live = true;
    void starting.then((result) => live && setStart(result));
    return () => {
      live = false;
    };
  }, [starting]);

  if (start === null) return <LoadingScreen error={null} />;
  if (start.kind === 'failed') return <LoadingScreen error={start.error} />;

  return (
    <TournamentProvider initial={start.tournaments}>
      {isRankingDisplay(window.location.search) ? (
        <ScreenFailure resetKey="">
          <Suspense fallback={null}>
            <RankingDisplayScreen />
          </Suspense>
        </ScreenFailure>
      ) : (
        <BrowserRouter>
          <AppRoutes configWarning={start.configWarning} />
          <LivePublisher />
        </BrowserRouter>
      )}
    </TournamentProvider>
  );
}
