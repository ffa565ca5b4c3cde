import { useState } from 'react';
import { commands, errorText } from '../../platform';
import { rules, setAgeDivisions } from '../../rules';
import { digitsOnly } from './athleteForm';
import {
  boundaryProblem,
  boundarySummary,
  currentLine,
  divisionsOf,
  initialBoundaryTexts,
  saveConfirmation,
  withDivisionCount,
} from './ageDivisionEditor';
import { DIVISION_TEXT } from './strings';

const DIVISION_COUNTS = [1, 2, 3, 4, 5];

/** The application-wide age divisions, edited as the ages where one division ends and the next begins. */
export function AgeDivisionEditor({ onSaved }: { onSaved: () => void }) {
  const [editing, setEditing] = useState(false);
  const [texts, setTexts] = useState(() => initialBoundaryTexts(rules.ageDivisions));
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const problem = boundaryProblem(texts);
  const noLimit = texts.length === 0;

  const cancel = () => {
    setTexts(initialBoundaryTexts(rules.ageDivisions));
    setEditing(false);
    setMessage(null);
  };

  const save = async () => {
    if (problem !== null || !window.confirm(saveConfirmation(texts))) return;
    setSaving(true);
    try {
      const saved = await commands.save_age_divisions({
        divisions: divisionsOf(texts),
      });
      setAgeDivisions(saved);
      setEditing(false);
      setMessage(null);
      onSaved();
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="panel division-editor no-print" aria-label={DIVISION_TEXT.title}>
      <div className="division-row">
        <strong>{DIVISION_TEXT.title}</strong>
        <label className="inline-field">
          {DIVISION_TEXT.count}
          <select
            value={texts.length + 1}
            disabled={!editing}
            onChange={(event) => setTexts(withDivisionCount(texts, Number(event.target.value)))}
          >
            {DIVISION_COUNTS.map((n) => (
              <option key={n} value={n}>
                {n === 1 ? DIVISION_TEXT.noLimitChoice : DIVISION_TEXT.countChoice(n)}
              </option>
            ))}
          </select>
        </label>
        {!noLimit && (
          <span className="inline-field">
            {DIVISION_TEXT.splitAt}
            {texts.map((text, i) => (
              <input
                key={i}
                type="text"
                inputMode="numeric"
                className="boundary-input"
                aria-label={DIVISION_TEXT.boundaryLabel(i + 1)}
                value={text}
                disabled={!editing}
                onChange={(event) =>
                  setTexts(texts.map((t, k) => (k === i ? digitsOnly(event.target.value) : t)))
                }
              />
            ))}
            {DIVISION_TEXT.years}
          </span>
        )}
        {editing ? (
          <span className="button-row">
            <button type="button" className="btn" onClick={cancel}>
              {DIVISION_TEXT.cancel}
            </button>
            <button
              type="button"
              className="btn btn-primary"
              disabled={saving || problem !== null}
              onClick={() => void save()}
            >
              {DIVISION_TEXT.save}
            </button>
          </span>
        ) : (
          <button
            type="button"
            className="btn"
            onClick={() => {
              setTexts(initialBoundaryTexts(rules.ageDivisions));
              setEditing(true);
            }}
          >
            {DIVISION_TEXT.edit}
          </button>
        )}
      </div>
      <p className="hint">
        {editing
          ? (problem ?? DIVISION_TEXT.willBe + boundarySummary(texts))
          : currentLine(rules.ageDivisions)}
      </p>
      {message !== null && <p className="error-text">{message}</p>}
    </section>
  );
}
