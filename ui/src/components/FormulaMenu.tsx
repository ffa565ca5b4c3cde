/**
 * The "สร้างจากสูตร ▾" menu of the awards setup tab: built-in and stored
 * prize formulas to apply, importing a formula workbook, writing the
 * template, and deleting a stored formula. Applying is the screen's: it gets
 * the generated rows and decides (with its own confirmation) where they go.
 *
 *   const stored = useStoredFormulas(onMessage);
 *   <FormulaMenu groups={groups} P={P} R={R} perCategoryBudget={perCategory}
 *     stored={stored.formulas} onStoredChanged={stored.reload}
 *     onApply={(rows, formula) => …} onMessage={setFormulaMessage} />
 */
import { useCallback, useEffect, useState } from 'react';
import { DropdownMenu, type DropdownItem } from './DropdownMenu';
import { commands, errorText, openFileDialog, saveFileDialog } from '../platform';
import {
  applyFormula,
  builtinFormulas,
  type FormulaGroup,
  type FormulaPrizeRow,
  type PrizeFormula,
} from '../rules';
import {
  FORMULA_TEXT,
  builtinHint,
  fileNameOf,
  storedHint,
  withXlsxExtension,
} from './formulaMenu';

export interface FormulaMessage {
  kind: 'success' | 'error';
  text: string;
}

/** The stored formulas, loaded once and again after every import or delete. */
export function useStoredFormulas(onMessage: (m: FormulaMessage | null) => void) {
  const [formulas, setFormulas] = useState<PrizeFormula[]>([]);
  const reload = useCallback(async () => {
    try {
      setFormulas(await commands.list_prize_formulas({}));
    } catch (error) {
      onMessage({ kind: 'error', text: errorText(error) });
    }
  }, [onMessage]);
  useEffect(() => {
    void reload();
  }, [reload]);
  return { formulas, reload };
}

export interface FormulaMenuProps {
  groups: readonly FormulaGroup[];
  /** The category's prize budget. */
  P: number;
  /** The reserve. */
  R: number;
  perCategoryBudget: number | null;
  stored: readonly PrizeFormula[];
  onStoredChanged: () => Promise<void>;
  onApply: (rows: FormulaPrizeRow[], formula: PrizeFormula) => void;
  onMessage: (message: FormulaMessage | null) => void;
  disabled?: boolean;
}

export function FormulaMenu({
  groups,
  P,
  R,
  perCategoryBudget,
  stored,
  onStoredChanged,
  onApply,
  onMessage,
  disabled = false,
}: FormulaMenuProps) {
  const apply = (formula: PrizeFormula) =>
    onApply(applyFormula(formula, groups, P, R, perCategoryBudget), formula);

  const importFormula = async () => {
    const path = await openFileDialog({
      filters: [{ name: FORMULA_TEXT.filterName, extensions: ['xlsx', 'xls'] }],
    });
    if (path === null) return;
    try {
      const formula = await commands.import_prize_formula({ path });
      await onStoredChanged();
      onMessage({
        kind: 'success',
        text: FORMULA_TEXT.imported(formula.name, formula.prizes.length),
      });
    } catch (error) {
      onMessage({ kind: 'error', text: FORMULA_TEXT.importFailed(errorText(error)) });
    }
  };

  const saveTemplate = async () => {
    const chosen = await saveFileDialog({
      defaultPath: FORMULA_TEXT.templateName,
      filters: [{ name: FORMULA_TEXT.filterName, extensions: ['xlsx'] }],
    });
    if (chosen === null) return;
    const path = withXlsxExtension(chosen);
    try {
      await commands.export_prize_formula_template({ path });
      onMessage({ kind: 'success', text: FORMULA_TEXT.templateSaved(fileNameOf(path)) });
    } catch (error) {
      onMessage({ kind: 'error', text: errorText(error) });
    }
  };

  const deleteFormula = async (name: string) => {
    if (!window.confirm(FORMULA_TEXT.deleteQuestion(name))) return;
    try {
      await commands.delete_prize_formula({ name });
      await onStoredChanged();
      onMessage(null);
    } catch (error) {
      onMessage({ kind: 'error', text: errorText(error) });
    }
  };

  const items: DropdownItem[] = [
    ...builtinFormulas(groups).map((f, i) => ({
      key: `builtin-${i}`,
      icon: FORMULA_TEXT.builtinIcon,
      label: f.name,
      hint: builtinHint(f, perCategoryBudget),
      onSelect: () => apply(f),
    })),
    ...stored.map((f, i) => ({
      key: `stored-${i}`,
      icon: FORMULA_TEXT.storedIcon,
      label: f.name,
      hint: storedHint(f),
      onSelect: () => apply(f),
      onDelete: () => void deleteFormula(f.name),
    })),
    {
      key: 'import',
      icon: FORMULA_TEXT.importIcon,
      label: FORMULA_TEXT.importLabel,
      hint: FORMULA_TEXT.importHint,
      separatorBefore: true,
      onSelect: () => void importFormula(),
    },
    {
      key: 'template',
      icon: FORMULA_TEXT.templateIcon,
      label: FORMULA_TEXT.templateLabel,
      hint: FORMULA_TEXT.templateHint,
      onSelect: () => void saveTemplate(),
    },
  ];

  return <DropdownMenu label={FORMULA_TEXT.menu} items={items} disabled={disabled} />;
}
