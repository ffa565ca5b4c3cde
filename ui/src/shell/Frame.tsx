import { Suspense, useEffect, useState } from 'react';
import { NavLink, Outlet, useLocation } from 'react-router-dom';
import { platformInfo } from '../platform';
import {
  APP_NAME,
  CONFIG_WARNING_PREFIX,
  CONFIG_WARNING_SUFFIX,
  NAV_LINKS,
  ROUTES,
  VERSION_PREFIX,
} from './strings';
import { UpdateBanner } from '../update/UpdateBanner';
import { UpdateCheck } from '../update/UpdateCheck';
import { ScreenFailure } from './lazyScreen';
import { TournamentBar } from './TournamentBar';

function VersionLine() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    platformInfo().then(
      (info) => live && info.version !== '' && setVersion(info.version),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return version === null ? null : <div className="version-line">{VERSION_PREFIX + version}</div>;
}

/** The side bar and the main area that every screen is shown in. */
export function Frame({ configWarning }: { configWarning: string | null }) {
  const { pathname } = useLocation();
  return (
    <div className="frame">
      <aside className="sidebar">
        <div className="sidebar-title">{APP_NAME}</div>
        <nav className="nav">
          {NAV_LINKS.map((link) => (
            <NavLink key={link.to} to={link.to} end={link.to === ROUTES.home} className="nav-link">
              {link.label}
            </NavLink>
          ))}
        </nav>
        <div className="sidebar-foot">
          <VersionLine />
          <UpdateCheck />
        </div>
      </aside>
      <main className="main">
        <UpdateBanner />
        <TournamentBar />
        <div className="screen">
          {configWarning !== null && (
            <div className="config-warning" role="status">
              {CONFIG_WARNING_PREFIX + configWarning + CONFIG_WARNING_SUFFIX}
            </div>
          )}
          <ScreenFailure resetKey={pathname}>
            <Suspense fallback={null}>
              <Outlet />
            </Suspense>
          </ScreenFailure>
        </div>
      </main>
    </div>
  );
}
