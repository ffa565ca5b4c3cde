import { useEffect, useMemo, useState } from 'react';
import { ExportMenu, PrintHeader, PRINT_HIDDEN_CLASS } from '../../export';
import {
  divisionByKey,
  rules,
  settingKey,
  usePersistedValue,
  type FormulaPrizeRow,
  type PrizeFormula,
  isKeyList,
  isText,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { FormulaMenu, useStoredFormulas, type FormulaMessage } from '../formulas/FormulaMenu';
import { replaceQuestion, replaceSheetRows } from '../formulas/formulaMenu';
import { categoryAwards, moneySheet, namedActiveSheet, type CategoryAwards } from './awardsModel';
import { GioView } from './GioView';
import { SetupView } from './SetupView';
import {
  AWARDS_STORAGE_PREFIX,
  CATEGORY_COUNT_PREFIX,
  PRINT_DIVISIONS_PREFIX,
  SETTING,
  TEXT,
} from './strings';
import { useAwards } from './useAwards';
import { ALL_DIVISIONS } from './winners';
import { WinnersView } from './WinnersView';
import './awards.css';

type View = 'winners' | 'setup' | 'gio';

const isView = (value: unknown): value is View =>
  value === 'winners' || value === 'setup' || value === 'gio';
const isCountMap = (value: unknown): value is Record<string, string> =>
  typeof value === 'object' &&
  value !== null &&
  !Array.isArray(value) &&
  Object.values(value).every((v) => typeof v === 'string' && /^\d*$/.test(v));

const DEFAULT_PRINT: string[] = [ALL_DIVISIONS];
/** The paper every view of this screen prints on. */
const AWARDS_PAGE_RULE = '@page { size: A4 portrait; margin: 12mm 12mm; }';
const NO_COUNTS: Record<string, string> = {};

/** The ticked print choices that still exist, in the order "all" then the divisions. */
function printChoicesOf(stored: readonly string[]): string[] {
  const keys = [ALL_DIVISIONS, ...rules.ageDivisions.map((d) => d.key)].filter((k) =>
    stored.includes(k),
  );
  return keys.length > 0 ? keys : DEFAULT_PRINT;
}

function joinTitle(parts: readonly string[]): string {
  return parts.filter((p) => p.trim() !== '').join(TEXT.documentTitleSeparator);
}

export function AwardsScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const awards = useAwards(tournamentId);
  const { data, edits } = awards;
  const key = (name: string) =>
    tournamentId === null ? null : settingKey(AWARDS_STORAGE_PREFIX, tournamentId, name);

  const [storedDate, setDate] = usePersistedValue<string>(key(SETTING.date), '', isText);
  const [storedCategory, setCategory] = usePersistedValue<string>(
    key(SETTING.category),
    rules.matchTypes[0] ?? '',
    isText,
  );
  const [storedDivision, setDivision] = usePersistedValue<string>(
    key(SETTING.winnerDivision),
    '',
    isText,
  );
  const [storedView, setView] = usePersistedValue<View>(key(SETTING.view), 'winners', isView);
  const [storedPrint, setPrint] = usePersistedValue<string[]>(
    tournamentId === null ? null : PRINT_DIVISIONS_PREFIX + tournamentId,
    DEFAULT_PRINT,
    isKeyList,
  );
  const [counts, setCounts] = usePersistedValue<Record<string, string>>(
    tournamentId === null ? null : CATEGORY_COUNT_PREFIX + tournamentId,
    NO_COUNTS,
    isCountMap,
  );

  const [formulaMessage, setFormulaMessage] = useState<FormulaMessage | null>(null);
  const formulas = useStoredFormulas(setFormulaMessage);

  const dates = data?.dates ?? [];
  const date = dates.includes(storedDate) ? storedDate : (dates[dates.length - 1] ?? '');
  const categories = data?.categories ?? [];
  const category = categories.includes(storedCategory) ? storedCategory : (categories[0] ?? null);
  const competing = category === null ? '' : (counts[category] ?? '');

  const a: CategoryAwards | null = useMemo(
    () =>
      data && current && category !== null
        ? categoryAwards({
            category,
            tournament: current,
            data,
            edits,
            date,
            competingText: competing,
          })
        : null,
    [data, current, category, edits, date, competing],
  );

  const hasDivisions = a?.traits.hasDivisions ?? false;
  const division = hasDivisions && divisionByKey(storedDivision) ? storedDivision : '';
  // A category without divisions resets the remembered winners division.
  useEffect(() => {
    if (a !== null && !hasDivisions && storedDivision !== '') setDivision('');
  }, [a, hasDivisions, storedDivision, setDivision]);
  const view: View =
    storedView === 'gio' && a !== null && !a.traits.grouped ? 'winners' : storedView;
  const printChoices = printChoicesOf(storedPrint);

  const onFormulaApply = (generated: FormulaPrizeRow[], formula: PrizeFormula) => {
    if (!a) return;
    if (a.rows.some((r) => r.sheet === a.active)) {
      if (!window.confirm(replaceQuestion(namedActiveSheet(a), formula.name))) return;
    }
    awards.editPrizes(a.category, ({ rows, active }) => ({
      rows: replaceSheetRows(
        rows,
        active,
        generated.map((r) => ({ ...r, sheet: active })),
      ),
    }));
  };

  const errorArea = awards.error !== null && (
    <p className={'error-text awards-error ' + PRINT_HIDDEN_CLASS} role="alert">
      {awards.error}
    </p>
  );

  if (current === null || data === null || a === null) {
    const waiting = current !== null && awards.loading;
    return (
      <div className="page awards">
        <h1 className="page-heading">{TEXT.heading}</h1>
        {errorArea}
        {current === null && <p className="awards-notice">{TEXT.noTournament}</p>}
        {waiting && <p className="awards-muted">{TEXT.loading}</p>}
      </div>
    );
  }

  const named = namedActiveSheet(a);
  const subtitle = date !== '' ? TEXT.subtitle(date) : null;
  const printTitle =
    view === 'setup'
      ? TEXT.printTitleSetup(a.category, named)
      : view === 'gio'
        ? TEXT.printTitleGio(a.category)
        : TEXT.printTitleWinners(a.category);
  const exportTitle =
    view === 'setup'
      ? TEXT.exportTitleSetup(a.category, named)
      : view === 'gio'
        ? TEXT.exportTitleGio(a.category)
        : TEXT.exportTitleWinners(a.category);

  const save = {
    savedMark: awards.savedMark,
    changed: awards.changed,
    saving: awards.saving,
    onSave: () => void awards.save(),
  };
  const setupDot = categories.some(awards.rowsChangedIn);
  const gioDot = categories.some(awards.gioChangedIn);

  const printAnnouncement = () => {
    const previous = document.title;
    document.title = joinTitle([current.name, TEXT.printDocumentTitle(a.category), date]);
    try {
      window.print();
    } finally {
      document.title = previous;
    }
  };

  return (
    <div className="page awards">
      <style>{AWARDS_PAGE_RULE}</style>
      <PrintHeader title={printTitle} subtitle={subtitle} tournament={current} />
      <div className={'awards-heading-row ' + PRINT_HIDDEN_CLASS}>
        <h1 className="page-heading">{TEXT.heading}</h1>
        <span className="awards-space" />
        <ExportMenu
          title={exportTitle}
          subtitle={subtitle}
          tournament={current}
          extraSheets={view === 'winners' ? () => [moneySheet(a)] : undefined}
        />
        <select
          className="awards-date"
          aria-label={TEXT.dateLabel}
          value={date}
          disabled={dates.length === 0}
          onChange={(e) => setDate(e.target.value)}
        >
          {dates.length === 0 ? (
            <option value="">{TEXT.noDates}</option>
          ) : (
            dates.map((d) => (
              <option key={d} value={d}>
                {TEXT.dateOption(d)}
              </option>
            ))
          )}
        </select>
      </div>

      {errorArea}

      {categories.length > 1 && (
        <div className={'awards-tabs ' + PRINT_HIDDEN_CLASS} role="tablist">
          {categories.map((c) => (
            <button
              key={c}
              type="button"
              role="tab"
              aria-selected={c === a.category}
              className={'awards-tab' + (c === a.category ? ' active' : '')}
              onClick={() => setCategory(c)}
            >
              {c}
              {awards.changed.includes(c) && (
                <span className="awards-dot" aria-hidden="true">
                  {TEXT.changedDot}
                </span>
              )}
            </button>
          ))}
        </div>
      )}

      <div className={'awards-views ' + PRINT_HIDDEN_CLASS} role="tablist">
        {(
          [
            ['winners', TEXT.viewWinners, false],
            ['setup', TEXT.viewSetup, setupDot],
            ...(a.traits.grouped ? [['gio', TEXT.viewGio, gioDot] as const] : []),
          ] as const
        ).map(([v, label, dot]) => (
          <button
            key={v}
            type="button"
            role="tab"
            aria-selected={view === v}
            className={'awards-view-tab' + (view === v ? ' active' : '')}
            onClick={() => setView(v)}
          >
            {label}
            {dot && (
              <span className="awards-dot" aria-hidden="true">
                {TEXT.changedDot}
              </span>
            )}
          </button>
        ))}
      </div>

      {view === 'setup' && (
        <SetupView
          a={a}
          save={save}
          formulaMenu={
            <FormulaMenu
              groups={a.groups.map((g) => ({ key: g.key, label: g.label, bonusPot: g.bonusPot }))}
              P={a.money.prizeBudget}
              R={a.money.reserve}
              perCategoryBudget={a.perCategory}
              stored={formulas.formulas}
              onStoredChanged={formulas.reload}
              onApply={onFormulaApply}
              onMessage={setFormulaMessage}
            />
          }
          formulaMessage={formulaMessage}
          competing={competing}
          onCompeting={(text) => setCounts((m) => ({ ...m, [a.category]: text }))}
          onEdit={(change) => awards.editPrizes(a.category, change)}
          onActivate={(sheet) => awards.setActiveSheet(a.category, sheet)}
          onError={awards.setError}
        />
      )}
      {view === 'gio' && (
        <GioView
          a={a}
          date={date}
          save={save}
          onChange={(change) => awards.editGateInOne(a.category, change)}
        />
      )}
      {view === 'winners' && (
        <WinnersView
          a={a}
          format={current.format}
          date={date}
          division={division}
          onDivision={setDivision}
          printChoices={printChoices}
          onPrintChoices={setPrint}
          onPrint={printAnnouncement}
          onConfigureGio={() => setView('gio')}
        />
      )}
    </div>
  );
}
