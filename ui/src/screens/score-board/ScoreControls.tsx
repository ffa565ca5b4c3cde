/** The score board's bar: the day, the sex and search filters, and adding or deleting a day. */
import { useRef, useState } from 'react';
import { typedMatchDay, type SexCounts, type SexFilter } from './scoreBoardModel';
import { TEXT } from './strings';

interface ScoreControlsProps {
  dates: readonly string[];
  date: string | null;
  onDate: (date: string | null) => void;
  /** The sex and search filters are shown (a day is chosen and the type is not a pair's). */
  filters: boolean;
  sex: SexFilter;
  counts: SexCounts;
  onSex: (sex: SexFilter) => void;
  multi: boolean;
  search: string;
  onSearch: (text: string) => void;
  /** Adds the day typed; `added` runs once it is stored. */
  onAddDay: (date: string, added: () => void) => void;
  onDeleteDay: () => void;
}

export function ScoreControls({
  dates,
  date,
  onDate,
  filters,
  sex,
  counts,
  onSex,
  multi,
  search,
  onSearch,
  onAddDay,
  onDeleteDay,
}: ScoreControlsProps) {
  return (
    <div className="score-controls">
      <select
        aria-label={TEXT.dayLabel}
        value={date ?? ''}
        onChange={(e) => onDate(e.target.value === '' ? null : e.target.value)}
      >
        {dates.length === 0 ? (
          <option value="">{TEXT.noMatchDays}</option>
        ) : (
          dates.map((d) => (
            <option key={d} value={d}>
              {d}
            </option>
          ))
        )}
      </select>
      {filters && (
        <>
          <select
            aria-label={TEXT.sexLabel}
            value={sex}
            onChange={(e) => onSex(e.target.value as SexFilter)}
          >
            <option value="male">{TEXT.sexOption.male + counts.male + ')'}</option>
            <option value="female">{TEXT.sexOption.female + counts.female + ')'}</option>
            <option value="all">{TEXT.sexOption.all + counts.all + ')'}</option>
          </select>
          <input
            type="text"
            className="score-search"
            placeholder={multi ? TEXT.searchTeams : TEXT.searchAthletes}
            value={search}
            onChange={(e) => onSearch(e.target.value)}
          />
        </>
      )}
      <DayActions canDelete={date !== null} onAdd={onAddDay} onDelete={onDeleteDay} />
    </div>
  );
}

function DayActions({
  canDelete,
  onAdd,
  onDelete,
}: {
  canDelete: boolean;
  onAdd: (date: string, added: () => void) => void;
  onDelete: () => void;
}) {
  // The new day is typed in the form the day selector shows; the calendar fills it in too.
  const [newDayText, setNewDayText] = useState('');
  const newDate = typedMatchDay(newDayText);
  const dayPicker = useRef<HTMLInputElement>(null);
  const addDay = () => onAdd(newDate, () => setNewDayText(''));

  return (
    <div className="score-day-actions">
      <span className="new-day">
        <input
          type="text"
          className="new-day-text"
          inputMode="numeric"
          aria-label={TEXT.newDayLabel}
          placeholder={TEXT.newDayPlaceholder}
          title={TEXT.newDayHint}
          aria-invalid={newDayText.trim() !== '' && newDate === ''}
          value={newDayText}
          onChange={(e) => setNewDayText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') addDay();
          }}
        />
        <button
          type="button"
          className="btn btn-icon new-day-calendar"
          aria-label={TEXT.pickDay}
          title={TEXT.pickDay}
          onClick={() => openCalendar(dayPicker.current)}
        >
          📅
        </button>
        {/* The browser's calendar, shown by the button; its own box would
            show the date in the system's form (mm/dd/yyyy), so it stays hidden. */}
        <input
          ref={dayPicker}
          type="date"
          className="new-day-picker"
          tabIndex={-1}
          aria-hidden="true"
          value={newDate}
          onChange={(e) => setNewDayText(e.target.value)}
        />
      </span>
      <button
        type="button"
        className="btn btn-primary"
        disabled={newDate === ''}
        onClick={() => addDay()}
      >
        {TEXT.addDay}
      </button>
      <button type="button" className="btn btn-danger" disabled={!canDelete} onClick={onDelete}>
        {TEXT.deleteDay}
      </button>
    </div>
  );
}

/** Opens the browser's calendar of a date input; where it has none, the typed box is all there is. */
function openCalendar(input: HTMLInputElement | null) {
  if (!input) return;
  try {
    input.showPicker();
  } catch {
    // No calendar to show (an older engine, or not allowed just now).
  }
}
