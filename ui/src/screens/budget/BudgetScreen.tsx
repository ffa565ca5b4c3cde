import { useCallback, useState } from 'react';
import { ExportMenu, PrintHeader, PRINT_HIDDEN_CLASS, TablePrintPage } from '../../export';
import {
  allocationSummary,
  numberOfText,
  percentOfAmount,
  settingKey,
  usePersistedValue,
  isText,
} from '../../rules';
import { useTournaments } from '../../shell/TournamentContext';
import {
  categorySheet,
  countNoteDetail,
  countOf,
  currentCategoryOf,
  deleteSponsorQuestion,
  feeOf,
  fundOf,
  percentSumOf,
  potOf,
  sponsorOf,
  unsavedItems,
  withBucketPercent,
  withRemainder,
} from './budget';
import {
  AllocationSection,
  BucketPanel,
  CategoryInputs,
  CategoryTabs,
  ClosingNote,
  PotPanel,
  SponsorSection,
} from './BudgetSections';
import { BUDGET_STORAGE_PREFIX, CATEGORY_SETTING, TEXT } from './strings';
import { useBudget } from './useBudget';
import './budget.css';

/** Amounts being typed into bucket lines, by category and bucket position. */
interface TypedAmounts {
  tournamentId: string | null;
  values: Record<string, string>;
}

const typedKey = (category: string, index: number) => `${category}\n${index}`;

export function BudgetScreen() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const budget = useBudget(tournamentId);
  const { data, edits, setEdit, setSponsorRows } = budget;

  const [rememberedCategory, setRememberedCategory] = usePersistedValue<string | null>(
    tournamentId === null
      ? null
      : settingKey(BUDGET_STORAGE_PREFIX, tournamentId, CATEGORY_SETTING),
    null,
    isText,
  );

  const [typed, setTyped] = useState<TypedAmounts>({ tournamentId, values: {} });
  const typedValues = typed.tournamentId === tournamentId ? typed.values : {};
  const setTypedValue = useCallback(
    (key: string, text: string | undefined) =>
      setTyped((t) => {
        const values = t.tournamentId === tournamentId ? { ...t.values } : {};
        if (text === undefined) delete values[key];
        else values[key] = text;
        return { tournamentId, values };
      }),
    [tournamentId],
  );

  const ready =
    current !== null && data !== null && edits !== null && data.tournamentId === current.id;
  const category = ready ? currentCategoryOf(rememberedCategory, data.categories) : null;
  const errorArea = budget.error !== null && (
    <p className="error-text budget-error" role="alert">
      {budget.error}
    </p>
  );

  if (!ready || category === null) {
    const waiting = current !== null && budget.loading && !ready;
    return (
      <div className="page budget">
        <h1 className="page-heading">{TEXT.heading}</h1>
        {errorArea}
        {!waiting && <p className="budget-notice">{TEXT.noTournament}</p>}
      </div>
    );
  }

  const config = data.configs[category]!;
  const edit = edits.edits[category]!;
  const counts: Record<string, number> = {};
  for (const c of data.categories) counts[c] = countOf(data.athletes, c);
  const count = counts[category] ?? 0;
  const pot = potOf(edit, count);
  const pots = data.categories.map((c) => ({
    category: c,
    pot: potOf(edits.edits[c]!, counts[c]!),
  }));

  const fund = fundOf(edits.sponsorRows);
  const allocationRows = data.categories.map((c) => ({
    category: c,
    text: edits.edits[c]!.sponsorAmount,
    amount: sponsorOf(edits.edits[c]!),
  }));
  const { allocated, unallocated } = allocationSummary(
    fund,
    allocationRows.map((r) => r.amount),
  );

  const changed = new Set(budget.changedCategories);
  const unsaved = unsavedItems(budget.sponsorsChanged, budget.changedCategories);
  const nothingChanged = unsaved.length === 0;

  const deleteSponsor = (index: number) => {
    const row = edits.sponsorRows[index];
    if (!row) return;
    const question = deleteSponsorQuestion(row);
    if (question !== null && !window.confirm(question)) return;
    setSponsorRows((rows) => rows.filter((_, i) => i !== index));
  };

  const extraSheets = () =>
    data.categories.map((c) => categorySheet(c, data.configs[c]!, edits.edits[c]!, counts[c] ?? 0));

  return (
    <div className="page budget">
      <TablePrintPage />
      <PrintHeader title={TEXT.printTitle(category)} tournament={current} />
      <h1 className={'page-heading ' + PRINT_HIDDEN_CLASS}>{TEXT.heading}</h1>

      <div className={'budget-toolbar ' + PRINT_HIDDEN_CLASS}>
        <ExportMenu title={TEXT.exportTitle} tournament={current} extraSheets={extraSheets} />
        <span className="budget-toolbar-space" />
        {budget.savedMark && nothingChanged && (
          <span className="budget-saved" role="status">
            {TEXT.saved}
          </span>
        )}
        {!nothingChanged && (
          <span className="budget-unsaved">
            {TEXT.unsavedPrefix + unsaved.join(TEXT.unsavedSeparator)}
          </span>
        )}
        <button
          type="button"
          className="btn btn-primary"
          disabled={budget.saving || nothingChanged}
          onClick={() => void budget.save()}
        >
          {budget.saving ? TEXT.saving : TEXT.save}
        </button>
      </div>

      {errorArea}

      <SponsorSection
        rows={edits.sponsorRows}
        onAdd={() => setSponsorRows((rows) => [...rows, { name: '', amount: '' }])}
        onChange={(index, row) =>
          setSponsorRows((rows) => rows.map((r, i) => (i === index ? row : r)))
        }
        onDelete={deleteSponsor}
      />

      <AllocationSection
        rows={allocationRows}
        fund={fund}
        allocated={allocated}
        unallocated={unallocated}
        onChange={(c, text) => setEdit(c, (e) => ({ ...e, sponsorAmount: text }))}
        onFill={(c) => setEdit(c, (e) => withRemainder(e, unallocated))}
      />

      <CategoryTabs
        categories={data.categories}
        current={category}
        counts={counts}
        changed={changed}
        onChoose={setRememberedCategory}
      />

      <div className="budget-category">
        <CategoryInputs
          category={category}
          edit={edit}
          count={count}
          countDetail={countNoteDetail(category, data.athletes, data.teams)}
          onFee={(text) => setEdit(category, (e) => ({ ...e, feePerPerson: text }))}
        />
        <PotPanel
          category={category}
          sponsor={sponsorOf(edit)}
          fee={feeOf(edit)}
          count={count}
          pot={pot}
          pots={pots}
        />
        <BucketPanel
          category={category}
          config={config}
          edit={edit}
          pot={pot}
          percentSum={percentSumOf(edit)}
          typed={(i) => typedValues[typedKey(category, i)]}
          onPercent={(i, text) => setEdit(category, (e) => withBucketPercent(e, i, text))}
          onAmountFocus={(i, text) => setTypedValue(typedKey(category, i), text)}
          onAmount={(i, text) => {
            setTypedValue(typedKey(category, i), text);
            const percent = percentOfAmount(numberOfText(text), pot);
            setEdit(category, (e) => withBucketPercent(e, i, String(percent)));
          }}
          onAmountBlur={(i) => setTypedValue(typedKey(category, i), undefined)}
        />
      </div>

      <ClosingNote />
    </div>
  );
}
