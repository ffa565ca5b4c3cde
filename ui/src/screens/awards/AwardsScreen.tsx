import { useState } from 'react';
import { PrintHeader, PRINT_HIDDEN_CLASS, TablePrintPage } from '../../export';
import type { FormulaPrizeRow, PrizeFormula } from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import { FormulaMenu, useStoredFormulas, type FormulaMessage } from '../../components/FormulaMenu';
import { replaceQuestion, replaceSheetRows } from '../../components/formulaMenu';
import { moneySheet, namedActiveSheet } from './awardsModel';
import { AwardsHeading } from './AwardsHeading';
import { AwardsTabs } from './AwardsTabs';
import { GioView } from './GioView';
import { SetupView } from './SetupView';
import { TEXT } from './strings';
import { useAwards } from './useAwards';
import { useAwardsSelection } from './useAwardsSelection';
import { WinnersView } from './WinnersView';
import './awards.css';

function joinTitle(parts: readonly string[]): string {
  return parts.filter((p) => p.trim() !== '').join(TEXT.documentTitleSeparator);
}

export function AwardsScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const awards = useAwards(tournamentId);
  const { data } = awards;

  const [formulaMessage, setFormulaMessage] = useState<FormulaMessage | null>(null);
  const formulas = useStoredFormulas(setFormulaMessage);
  const choice = useAwardsSelection(tournamentId, current, awards);
  const { a, date, view } = choice;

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
  const setupDot = choice.categories.some(awards.rowsChangedIn);
  const gioDot = choice.categories.some(awards.gioChangedIn);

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
      <TablePrintPage />
      <PrintHeader title={printTitle} subtitle={subtitle} tournament={current} />
      <AwardsHeading
        exportTitle={exportTitle}
        subtitle={subtitle}
        tournament={current}
        extraSheets={view === 'winners' ? () => [moneySheet(a)] : undefined}
        dates={choice.dates}
        date={date}
        onDate={choice.setDate}
      />

      {errorArea}

      <AwardsTabs
        a={a}
        categories={choice.categories}
        changed={awards.changed}
        setupDot={setupDot}
        gioDot={gioDot}
        onCategory={choice.setCategory}
        view={view}
        onView={choice.setView}
      />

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
          competing={choice.competing}
          onCompeting={(text) => choice.setCounts((m) => ({ ...m, [a.category]: text }))}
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
          division={choice.division}
          onDivision={choice.setDivision}
          printChoices={choice.printChoices}
          onPrintChoices={choice.setPrint}
          onPrint={printAnnouncement}
          onConfigureGio={() => choice.setView('gio')}
        />
      )}
    </div>
  );
}
