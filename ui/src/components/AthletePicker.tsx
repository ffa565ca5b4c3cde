/**
 * A text input for choosing one athlete out of a list, the athlete's id as
 * its value:
 *
 *   <AthletePicker
 *     athletes={choices}                 // who may be chosen
 *     value={id}                         // '' when nobody is chosen
 *     onChange={setId}                   // the chosen id, or '' when cleared
 *     placeholder="พิมพ์ชื่อ..."           // optional
 *     note={(a) => teamNameOf(...)}      // optional grey note after an entry
 *     ariaLabel="สมาชิกคนที่ 1"            // optional accessible name
 *   />
 *
 * Typing filters by name, province or match type. Arrow keys move the
 * highlight, Enter chooses, Escape closes; "✕" clears the choice.
 */
import {
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
} from 'react';
import type { Athlete } from '../rules';
import { movedHighlight, pickerMatches, sexLabel } from './athletePicker';
import { PICKER_TEXT } from './strings';
import './pickers.css';

export interface AthletePickerProps {
  athletes: readonly Athlete[];
  value: string;
  onChange: (id: string) => void;
  placeholder?: string;
  note?: (athlete: Athlete) => string | null | undefined;
  ariaLabel?: string;
  id?: string;
  disabled?: boolean;
}

export function AthletePicker({
  athletes,
  value,
  onChange,
  placeholder = PICKER_TEXT.placeholder,
  note,
  ariaLabel,
  id,
  disabled = false,
}: AthletePickerProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const listId = useId();

  const selected = athletes.find((a) => a.id === value) ?? null;
  const matches = useMemo(() => pickerMatches(athletes, query), [athletes, query]);

  const openList = () => {
    setOpen(true);
    setHighlight(0);
  };
  const close = () => {
    setOpen(false);
    setQuery('');
  };
  const choose = (athlete: Athlete) => {
    onChange(athlete.id);
    close();
  };

  // A press anywhere outside the picker closes it.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) {
        setOpen(false);
        setQuery('');
      }
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const entry = listRef.current?.children[highlight];
    if (entry && 'scrollIntoView' in entry) entry.scrollIntoView({ block: 'nearest' });
  }, [open, highlight]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!open) {
      if (event.key === 'ArrowDown' || event.key === 'Enter') {
        event.preventDefault();
        openList();
      }
      return;
    }
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp':
        event.preventDefault();
        setHighlight((h) => movedHighlight(h, event.key === 'ArrowDown' ? 1 : -1, matches.length));
        break;
      case 'Enter': {
        event.preventDefault();
        const athlete = matches[highlight];
        if (athlete) choose(athlete);
        break;
      }
      case 'Escape':
        event.preventDefault();
        close();
        break;
    }
  };

  // Leaving by keyboard closes the list like a press outside does.
  const onBlur = (event: FocusEvent<HTMLInputElement>) => {
    if (!rootRef.current?.contains(event.relatedTarget)) close();
  };

  return (
    <div className="picker" ref={rootRef}>
      <input
        id={id}
        type="text"
        role="combobox"
        aria-label={ariaLabel}
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        autoComplete="off"
        disabled={disabled}
        value={open ? query : (selected?.name ?? '')}
        placeholder={selected?.name ?? placeholder}
        onFocus={openList}
        onClick={() => {
          if (!open) openList();
        }}
        onChange={(event) => {
          setQuery(event.target.value);
          setOpen(true);
          setHighlight(0);
        }}
        onKeyDown={onKeyDown}
        onBlur={onBlur}
      />
      {selected && !open && !disabled && (
        <button
          type="button"
          className="picker-clear"
          aria-label={PICKER_TEXT.clearLabel}
          onClick={() => onChange('')}
        >
          {PICKER_TEXT.clear}
        </button>
      )}
      {open && (
        <ul className="picker-list" id={listId} role="listbox" ref={listRef}>
          {matches.length === 0 ? (
            <li className="picker-empty">{PICKER_TEXT.noMatch(query.trim())}</li>
          ) : (
            matches.map((athlete, i) => {
              const sex = sexLabel(athlete.sex);
              const extra = note?.(athlete);
              return (
                <li
                  key={athlete.id}
                  role="option"
                  aria-selected={i === highlight}
                  className={'picker-option' + (i === highlight ? ' highlighted' : '')}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    choose(athlete);
                  }}
                  onMouseEnter={() => setHighlight(i)}
                >
                  {athlete.name}
                  {sex !== '' && <span className="muted">{` (${sex})`}</span>}
                  {extra ? (
                    <span className="muted">{PICKER_TEXT.noteSeparator + extra}</span>
                  ) : null}
                </li>
              );
            })
          )}
        </ul>
      )}
    </div>
  );
}
