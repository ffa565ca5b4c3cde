/**
 * The play-group screen: the organiser forms the groups of each match type
 * by hand; every change is shown at once and saved in the background.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { DropdownMenu, type DropdownItem } from '../../components/DropdownMenu';
import { MatchTypeTabs } from '../../components/MatchTypeTabs';
import { ExportMenu, TablePrintPage } from '../../export';
import { commands, errorText } from '../../platform';
import {
  isText,
  rules,
  settingKey,
  usePersistedValue,
  type Athlete,
  type GroupInput,
  type Team,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { useGroupStationLinks } from '../../station-links';
import { tournamentStore } from '../../store';
import { ScoreSheet } from '../../score-sheet/ScoreSheet';
import { GroupCard } from './GroupCard';
import {
  activeTypeOf,
  addGroup,
  addLabel,
  candidatesFor,
  defaultTabType,
  groupsByType,
  groupTabs,
  noEligibleText,
  normaliseGroups,
  sexLabel,
  summaryText,
  tabLabel,
  viewOf,
  workingFor,
  type GroupsView,
  type SideView,
} from './groupsModel';
import { scoreSheetInput, signInBlocks, type PrintMode } from './groupsPrint';
import { GroupsPrintTables } from './GroupsPrintTables';
import { GroupSaveQueue, type GroupLists } from './saveQueue';
import { SignInSheet } from './SignInSheet';
import { usePrintMode } from './usePrintMode';
import { PRINT_TEXT, SETTING_PREFIX, TEXT, TYPE_SETTING } from './strings';
import './groups.css';

interface Loaded {
  tournamentId: string | null;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  lists: GroupLists;
}

const EMPTY: Loaded = { tournamentId: null, athletes: [], teams: [], lists: {} };

export function GroupsScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const [loaded, setLoaded] = useState<Loaded>(EMPTY);
  const [message, setMessage] = useState<string | null>(null);
  const [rememberedType, setRememberedType] = usePersistedValue(
    tournamentId === null ? null : settingKey(SETTING_PREFIX, tournamentId, TYPE_SETTING),
    defaultTabType(),
    isText,
  );

  // The tournament the screen shows now: a refused save of another one is not put on screen.
  const shownTournament = useRef(tournamentId);
  shownTournament.current = tournamentId;

  const queue = useMemo(
    () =>
      new GroupSaveQueue(
        (tid, matchType, groups) => commands.save_groups({ tournamentId: tid, matchType, groups }),
        (tid, text, stored) => {
          if (shownTournament.current !== tid) return;
          setLoaded((l) => (l.tournamentId === tid ? { ...l, lists: stored } : l));
          setMessage(text);
        },
        errorText,
      ),
    [],
  );

  useEffect(() => {
    let stale = false;
    setMessage(null);
    if (tournamentId === null) {
      setLoaded(EMPTY);
      return;
    }
    const store = tournamentStore(tournamentId);
    // Saves still on their way land first, and the store takes them in, so the load sees them.
    void queue
      .idle()
      .then(() => store.loadCurrent(['athletes', 'teams', 'groups']))
      .then(
        ({ athletes, teams, groups: stored }) => {
          if (stale) return;
          const lists = groupsByType(stored);
          queue.setStored(tournamentId, lists);
          setLoaded({ tournamentId, athletes, teams, lists });
        },
        (error: unknown) => {
          if (stale) return;
          setLoaded({ ...EMPTY, tournamentId });
          setMessage(errorText(error));
        },
      );
    return () => {
      stale = true;
    };
  }, [tournamentId, queue]);

  const shown = loaded.tournamentId === tournamentId ? loaded : EMPTY;
  const tabs = useMemo(() => groupTabs(shown.athletes), [shown.athletes]);
  const activeType = activeTypeOf(rememberedType, tabs);
  const w = useMemo(
    () => workingFor(shown.athletes, shown.teams, activeType),
    [shown.athletes, shown.teams, activeType],
  );
  const storedList = shown.lists[activeType];
  const view = useMemo(() => viewOf(normaliseGroups(storedList ?? [], w), w), [storedList, w]);

  const change = useCallback(
    (next: GroupInput[] | null) => {
      if (next === null || tournamentId === null) return;
      setMessage(null);
      setLoaded((l) => ({ ...l, lists: { ...l.lists, [activeType]: next } }));
      void queue.enqueue(tournamentId, activeType, next);
    },
    [tournamentId, activeType, queue],
  );

  const { printMode, startPrint } = usePrintMode();
  const stationLinkOf = useGroupStationLinks(tournamentId);
  const print = (mode: PrintMode) => startPrint(mode, view, current);

  const tab = tabLabel(activeType, tabs);
  const hasMembers = view.shown.some((g) => g.members.length > 0);
  const summary = summaryText(view);
  const exportTournament = current ? { name: current.name, venue: current.venue } : null;

  return (
    <div className="page groups-page">
      <div className="groups-title-row no-print">
        <h1 className="page-heading">{TEXT.heading}</h1>
        {current && (
          <div className="button-row">
            <button
              type="button"
              className="btn"
              title={PRINT_TEXT.signInTooltip}
              disabled={view.placedIds.size === 0}
              onClick={() => print('signin')}
            >
              {PRINT_TEXT.signInButton}
            </button>
            <button
              type="button"
              className="btn"
              title={PRINT_TEXT.cardsTooltip}
              disabled={!hasMembers}
              onClick={() => print('cards')}
            >
              {PRINT_TEXT.cardsButton}
            </button>
            <ExportMenu
              title={tab}
              subtitle={TEXT.exportSubtitle(view.groups.length, view.placedIds.size)}
              tournament={exportTournament}
              formats={['pdf', 'csv', 'excel']}
            />
          </div>
        )}
      </div>

      <MatchTypeTabs
        types={tabs.tabs}
        active={activeType}
        label={(t) => tabLabel(t, tabs)}
        badge={(t) => TEXT.tabBadge(shown.lists[t]?.length ?? 0)}
        onChange={setRememberedType}
      />

      {message !== null && (
        <div className="groups-message no-print" role="alert">
          {message}
        </div>
      )}
      {!current && <p className="groups-notice no-print">{TEXT.noTournament}</p>}

      {current && shown.tournamentId === tournamentId && (
        <div className="no-print">
          <p className="groups-summary">
            {summary.text}
            {summary.warning && <span className="amber">{summary.warning}</span>}
          </p>
          {w.eligible.length === 0 ? (
            <p className="groups-empty">{noEligibleText(w)}</p>
          ) : (
            <div className={'groups-sides' + (w.splitMode ? ' is-split' : '')}>
              {view.sides.map((side) => (
                <SideSection
                  key={String(side.side)}
                  side={side}
                  view={view}
                  tournament={current}
                  onChange={change}
                />
              ))}
            </div>
          )}
        </div>
      )}

      {/* The documents bring their own paper. */}
      {printMode === null && <TablePrintPage />}
      {current && <GroupsPrintTables view={view} tournament={exportTournament} />}

      {printMode !== null && (
        <div className="groups-print-document">
          {printMode === 'signin' ? (
            <SignInSheet blocks={signInBlocks(view, current)} tournament={exportTournament} />
          ) : (
            <ScoreSheet input={scoreSheetInput(view, current, stationLinkOf)} />
          )}
        </div>
      )}
    </div>
  );
}

function SideSection({
  side,
  view,
  tournament,
  onChange,
}: {
  side: SideView;
  view: GroupsView;
  tournament: Parameters<typeof addGroup>[1];
  onChange: (next: GroupInput[] | null) => void;
}) {
  const { w } = view;
  const heading = side.side === null ? TEXT.allGroups : sexLabel(side.side);
  const label = addLabel(w.pairMode, side.side);
  const add = (division: string | null) =>
    onChange(addGroup(view.groups, tournament, side.side, division));

  const items: DropdownItem[] = [
    {
      key: 'all',
      icon: TEXT.allAgesIcon,
      label: TEXT.allAges,
      hint: TEXT.candidatesHint(candidatesFor(view, side.side, null).length),
      onSelect: () => add(null),
    },
    ...rules.ageDivisions.map((d, i) => ({
      key: 'div:' + d.key,
      icon: TEXT.divisionIcon,
      label: d.label,
      hint: TEXT.candidatesHint(candidatesFor(view, side.side, d).length),
      separatorBefore: i === 0,
      onSelect: () => add(d.key),
    })),
  ];

  return (
    <section className="groups-side" aria-label={heading}>
      <div className="groups-side-head">
        <div>
          <h2>{heading}</h2>
          <div className="muted small">
            {TEXT.sideStats(side.placed, side.eligible.length, side.groups.length)}
          </div>
        </div>
        {w.pairMode ? (
          <button type="button" className="btn btn-primary" onClick={() => add(null)}>
            {label}
          </button>
        ) : (
          <DropdownMenu
            label={label + TEXT.menuArrow}
            items={items}
            buttonClassName="btn btn-primary"
          />
        )}
      </div>

      {side.groups.length === 0 && (
        <p className="groups-side-empty muted">
          {TEXT.emptySide(label, w.pairMode, view.rangeText)}
        </p>
      )}

      {side.groups.map((g) => (
        <GroupCard key={g.index} shown={g} view={view} onChange={onChange} />
      ))}

      <UnplacedPanel side={side} view={view} />
    </section>
  );
}

function UnplacedPanel({ side, view }: { side: SideView; view: GroupsView }) {
  if (view.w.pairMode) {
    return (
      <>
        {view.unpaired.length > 0 && (
          <div className="groups-unplaced">
            <div className="groups-unplaced-head">
              {TEXT.unpairedHeading(view.unpaired.length)}
              <span className="muted">{TEXT.unpairedHint}</span>
            </div>
            <div className="groups-chips">
              {view.unpaired.map((a) => (
                <span key={a.id} className="groups-chip">
                  {`${a.name} (${a.sex === 'male' ? TEXT.maleShort : TEXT.femaleShort})`}
                </span>
              ))}
            </div>
          </div>
        )}
        {view.unplacedPairs.length > 0 && (
          <div className="groups-unplaced">
            <div className="groups-unplaced-head">
              {TEXT.unplacedPairsHeading(view.unplacedPairs.length)}
            </div>
            <div className="groups-chips">
              {view.unplacedPairs.map((p) => (
                <span key={p.id} className="groups-chip">
                  {`${p.name} (${p.members.map((m) => m.name).join(' / ')})`}
                </span>
              ))}
            </div>
          </div>
        )}
      </>
    );
  }
  if (side.unplaced.length === 0) return null;
  return (
    <div className="groups-unplaced">
      <div className="groups-unplaced-head">
        {TEXT.unplacedHeading(
          side.side === null ? null : sexLabel(side.side),
          side.unplaced.length,
        )}
      </div>
      <div className="groups-chips">
        {side.unplaced.map((a) => (
          <span key={a.id} className="groups-chip">
            {a.name +
              (side.side === null
                ? ` (${a.sex === 'male' ? TEXT.maleShort : TEXT.femaleShort})`
                : '')}
          </span>
        ))}
      </div>
    </div>
  );
}
