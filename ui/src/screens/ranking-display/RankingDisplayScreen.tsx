import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isOwnWindowFullscreen, listenAppEvent, setOwnWindowFullscreen } from '../../platform';
import { usePersistedValue } from '../../rules';
import { LiveQr } from '../../live/LiveQr';
import { DOWNLOAD_PAGE_URL } from '../../shell/strings';
import {
  FONT_SCALES,
  headerLine,
  isFontScale,
  scaleForKey,
  stepScale,
  tickerItems,
  updatedStamp,
  windowTitle,
  type DisplayRow,
  type DisplaySide,
} from '../../display/displayModel';
import { DISPLAY_LISTS, displayDataOf } from '../../display/displayData';
import { DisplayLayoutKeeper } from '../../display/liveLayout';
import { useTournamentLists } from '../../store';
import {
  paramsFromMessage,
  paramsFromQuery,
  type DisplayParams,
} from '../../display/displayParams';
import { DisplayQr } from '../../display/QrCode';
import { ScrollingRows, Ticker } from './Scrolling';
import {
  DISPLAY_EVENT,
  FONT_SCALE_KEY,
  LIST_SPEED,
  TEXT,
  thruNote,
  TICKER_SPEED,
} from '../../display/strings';
import './display.css';

/**
 * The tournament's lists through this window's store: read once, then each
 * check (every CHECK_MS) asks the revision and reads only what changed.
 */
function useDisplayData(tournamentId: string) {
  const { lists, error, checkedAt } = useTournamentLists(
    tournamentId === '' ? null : tournamentId,
    DISPLAY_LISTS,
  );
  const data = useMemo(() => (lists === null ? null : displayDataOf(lists)), [lists]);
  return { data, updatedAt: lists === null ? null : checkedAt, error };
}

function Place({ place }: { place: number | null }) {
  const medal = place === 1 ? 'gold' : place === 2 ? 'silver' : place === 3 ? 'bronze' : 'plain';
  return <span className={`place-circle ${medal}`}>{place ?? TEXT.noPlace}</span>;
}

/** Whether two rows show the same: a change keeps the rows it did not touch, others may be rebuilt. */
function sameRow(
  a: { row: DisplayRow; side: DisplaySide },
  b: { row: DisplayRow; side: DisplaySide },
): boolean {
  const x = a.row;
  const y = b.row;
  if (x === y && a.side === b.side) return true;
  return (
    x.place === y.place &&
    x.name === y.name &&
    x.badge === y.badge &&
    x.note === y.note &&
    x.thru?.entered === y.thru?.entered &&
    x.thru?.of === y.thru?.of &&
    x.values.length === y.values.length &&
    x.values.every((v, i) => v === y.values[i]) &&
    a.side.emphasised === b.side.emphasised &&
    a.side.columns.length === b.side.columns.length &&
    a.side.columns.every((c, i) => c === b.side.columns[i])
  );
}

const Row = memo(function Row({ row, side }: { row: DisplayRow; side: DisplaySide }) {
  const thru = thruNote(row.thru);
  const parts = [
    row.badge && (
      <span key="badge" className="display-badge">
        {row.badge}
      </span>
    ),
    row.note && (
      <span key="note" className="display-note">
        {row.note}
      </span>
    ),
    thru && (
      <span key="thru" className="display-thru">
        {thru}
      </span>
    ),
  ].filter(Boolean);
  return (
    <div className="display-row">
      <Place place={row.place} />
      <div className="display-name">
        <div className="display-name-text">{row.name}</div>
        {parts.length > 0 && (
          <div className="display-sub">
            {parts.flatMap((part, i) => (i === 0 ? [part] : [' · ', part]))}
          </div>
        )}
      </div>
      {row.values.map((value, i) => (
        <div
          key={side.columns[i] ?? i}
          className={'display-value' + (i === side.emphasised ? ' emphasised' : '')}
        >
          {value}
        </div>
      ))}
    </div>
  );
}, sameRow);

/**
 * Rows are drawn in runs of CHUNK_ROWS, each skipped by the browser while it
 * is out of sight (display.css): a list of a thousand rows then costs a frame
 * only the few runs on screen, and a change redraws only the runs it touched.
 */
const CHUNK_ROWS = 20;
/**
 * About a row's height, in the side's em: what a run not drawn yet is taken
 * to measure, so that whether a list overflows is right from the first frame.
 */
const ROW_EM = 2.8;

function chunksOf(rows: readonly DisplayRow[]): DisplayRow[][] {
  const out: DisplayRow[][] = [];
  for (let i = 0; i < rows.length; i += CHUNK_ROWS) out.push(rows.slice(i, i + CHUNK_ROWS));
  return out;
}

function sameChunk(
  a: { rows: readonly DisplayRow[]; side: DisplaySide },
  b: { rows: readonly DisplayRow[]; side: DisplaySide },
): boolean {
  if (a.rows.length !== b.rows.length) return false;
  for (let i = 0; i < a.rows.length; i++) {
    if (!sameRow({ row: a.rows[i]!, side: a.side }, { row: b.rows[i]!, side: b.side }))
      return false;
  }
  return true;
}

const RowChunk = memo(function RowChunk({
  rows,
  side,
}: {
  rows: readonly DisplayRow[];
  side: DisplaySide;
}) {
  return (
    <div
      className="display-chunk"
      style={{ containIntrinsicSize: `auto ${rows.length * ROW_EM}em` }}
    >
      {rows.map((row) => (
        <Row key={row.key} row={row} side={side} />
      ))}
    </div>
  );
}, sameChunk);

const Side = memo(function Side({ side, scale }: { side: DisplaySide; scale: number }) {
  return (
    <div className="display-side" style={{ fontSize: `${scale}em` }} data-side={side.key}>
      <div className="display-side-head">
        <span className="display-side-title">{side.title}</span>
        <span className="display-side-count">
          {side.rows.length} {side.unit}
        </span>
      </div>
      <div className="display-row display-header-row">
        <span className="place-head">
          <span className="head-text">{TEXT.place}</span>
        </span>
        <div className="display-name">
          <span className="head-text">{TEXT.name}</span>
        </div>
        {side.columns.map((c) => (
          <div key={c} className="display-value">
            <span className="head-text">{c}</span>
          </div>
        ))}
      </div>
      {side.rows.length === 0 ? (
        <div className="display-empty">{TEXT.empty}</div>
      ) : (
        <ScrollingRows speed={LIST_SPEED}>
          {chunksOf(side.rows).map((rows, i) => (
            <RowChunk key={i} rows={rows} side={side} />
          ))}
        </ScrollingRows>
      )}
    </div>
  );
});

function useFullscreen() {
  const [fullscreen, setFullscreen] = useState(false);
  const refresh = useCallback(() => {
    isOwnWindowFullscreen().then(setFullscreen, () => {});
  }, []);
  useEffect(() => {
    refresh();
    document.addEventListener('fullscreenchange', refresh);
    window.addEventListener('resize', refresh);
    return () => {
      document.removeEventListener('fullscreenchange', refresh);
      window.removeEventListener('resize', refresh);
    };
  }, [refresh]);
  const toggle = () => {
    setOwnWindowFullscreen(!fullscreen).then(refresh, refresh);
  };
  return { fullscreen, toggle };
}

export function RankingDisplayScreen() {
  const [{ params: fromQuery, event }] = useState(() => paramsFromQuery(window.location.search));
  const [params, setParams] = useState<DisplayParams>(fromQuery);
  const { data, updatedAt, error } = useDisplayData(params.tournamentId);
  const [scale, setScale] = usePersistedValue(FONT_SCALE_KEY, 1, isFontScale);
  const { fullscreen, toggle } = useFullscreen();

  useEffect(
    () =>
      listenAppEvent(DISPLAY_EVENT, (payload) => {
        const next = paramsFromMessage(payload);
        if (next) setParams(next);
      }),
    [],
  );

  const scaleRef = useRef(scale);
  scaleRef.current = scale;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const next = scaleForKey(e.key, e, scaleRef.current);
      if (next !== null) {
        e.preventDefault();
        setScale(next);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [setScale]);

  // Kept from one check to the next: a changed gate moves one athlete's row.
  const [keeper] = useState(() => new DisplayLayoutKeeper());
  const layout = useMemo(
    () => (data ? keeper.layout(data, params, event) : null),
    [keeper, data, params, event],
  );
  const tournament = layout?.tournament ?? null;

  useEffect(() => {
    document.title = windowTitle(event, tournament);
  }, [event, tournament]);

  const sponsors = useMemo(() => tickerItems(data?.sponsors ?? []), [data]);
  const smallest = scale <= FONT_SCALES[0];
  const largest = scale >= FONT_SCALES[FONT_SCALES.length - 1]!;

  let body: React.ReactNode = null;
  if (params.tournamentId === '') {
    body = <div className="display-message">{TEXT.noTournament}</div>;
  } else if (tournament && tournament.format !== 'open') {
    body = <div className="display-message">{TEXT.openOnly}</div>;
  } else if (layout) {
    body = (
      <div className={`display-grid columns-${layout.columns}${layout.compact ? ' compact' : ''}`}>
        {layout.sections.map((section) => (
          <section className="display-section" key={section.key}>
            {section.heading !== null && (
              <h2 className="display-section-heading">{section.heading}</h2>
            )}
            <div className="display-sides">
              {section.sides.map((side) => (
                <Side key={side.key} side={side} scale={scale} />
              ))}
            </div>
          </section>
        ))}
      </div>
    );
  }

  return (
    <div className="ranking-display">
      <header className="display-header">
        <div className="display-titles">
          <h1 className="display-title">{tournament?.name ?? TEXT.defaultHeading}</h1>
          <div className="display-line">
            {headerLine(tournament, event, layout?.day ?? params.date)}
          </div>
        </div>
        <div className="display-tools">
          <LiveQr />
          <DisplayQr text={DOWNLOAD_PAGE_URL} label={TEXT.qrLabel} />
          <div className="display-buttons">
            <div className="font-controls">
              <button
                type="button"
                title={TEXT.smallerTip}
                disabled={smallest}
                onClick={() => setScale(stepScale(scale, -1))}
              >
                {TEXT.smaller}
              </button>
              <button type="button" title={TEXT.normalTip} onClick={() => setScale(1)}>
                {Math.round(scale * 100)}%
              </button>
              <button
                type="button"
                title={TEXT.largerTip}
                disabled={largest}
                onClick={() => setScale(stepScale(scale, 1))}
              >
                {TEXT.larger}
              </button>
            </div>
            <button type="button" className="fullscreen-button" onClick={toggle}>
              {fullscreen ? TEXT.leaveFullScreen : TEXT.fullScreen}
            </button>
          </div>
        </div>
        <div className="display-stamp">{updatedStamp(updatedAt)}</div>
      </header>
      {error !== null && (
        <div className="display-error" role="alert">
          {error}
        </div>
      )}
      <main className="display-body">{body}</main>
      {sponsors.length > 0 && (
        <footer className="display-ticker">
          <span className="ticker-label">{TEXT.sponsorsLabel}</span>
          <Ticker speed={TICKER_SPEED}>
            {sponsors.map((item, i) => (
              <span key={i} className="ticker-item">
                {item}
              </span>
            ))}
          </Ticker>
        </footer>
      )}
    </div>
  );
}
