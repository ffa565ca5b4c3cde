/**
 * The province field: suggestions as the organiser types, aliases such as
 * "กทม" or "โคราช" understood, and the canonical name put in on leaving.
 *
 *   <ProvinceInput value={text} onChange={setText} id="province" />
 *
 * A text that names no province is marked amber; the form decides what to do
 * with it (resolveProvince of provinces.ts).
 */
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { movedHighlight } from './athletePicker';
import { provinceSuggestions, resolveProvince } from './provinces';
import { PROVINCE_TEXT } from './strings';
import './pickers.css';

export interface ProvinceInputProps {
  value: string;
  onChange: (text: string) => void;
  id?: string;
  ariaLabel?: string;
  disabled?: boolean;
}

export function ProvinceInput({ value, onChange, id, ariaLabel, disabled }: ProvinceInputProps) {
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const listRef = useRef<HTMLUListElement>(null);
  const listId = useId();
  const hintId = useId();
  // The text as last typed or taken: leaving the field right after Tab took a
  // suggestion must see that suggestion, not the text of the last render.
  const latest = useRef(value);
  useEffect(() => {
    latest.current = value;
  }, [value]);

  const suggestions = useMemo(() => provinceSuggestions(value), [value]);
  const blank = value.trim() === '';
  const shown = open && !blank;
  const unmatched = !shown && !blank && resolveProvince(value) === null;

  useEffect(() => {
    if (!shown) return;
    const entry = listRef.current?.children[highlight];
    if (entry && 'scrollIntoView' in entry) entry.scrollIntoView({ block: 'nearest' });
  }, [shown, highlight]);

  const change = (text: string) => {
    latest.current = text;
    onChange(text);
  };
  const take = (name: string) => {
    change(name);
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!shown) {
      if (event.key === 'ArrowDown') {
        event.preventDefault();
        setOpen(true);
        setHighlight(0);
      }
      return;
    }
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp':
        event.preventDefault();
        setHighlight((h) =>
          movedHighlight(h, event.key === 'ArrowDown' ? 1 : -1, suggestions.length),
        );
        break;
      case 'Enter':
      case 'Tab': {
        // Enter in the open list picks a province; it never submits the form.
        if (event.key === 'Enter') event.preventDefault();
        const name = suggestions[highlight];
        if (name) take(name);
        else setOpen(false);
        break;
      }
      case 'Escape':
        event.preventDefault();
        setOpen(false);
        break;
    }
  };

  const onBlur = () => {
    setOpen(false);
    const text = latest.current;
    const resolved = resolveProvince(text);
    if (resolved !== null) {
      if (resolved !== text) change(resolved);
      return;
    }
    if (text.trim() === '') return;
    const only = provinceSuggestions(text);
    if (only.length === 1) change(only[0]!);
  };

  return (
    <div className="picker">
      <input
        id={id}
        type="text"
        name="province"
        role="combobox"
        aria-label={ariaLabel}
        aria-expanded={shown}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-describedby={unmatched ? hintId : undefined}
        autoComplete="off"
        disabled={disabled}
        className={unmatched ? 'province-unmatched' : undefined}
        placeholder={PROVINCE_TEXT.placeholder}
        value={value}
        onFocus={() => {
          setOpen(true);
          setHighlight(0);
        }}
        onChange={(event) => {
          change(event.target.value);
          setOpen(true);
          setHighlight(0);
        }}
        onKeyDown={onKeyDown}
        onBlur={onBlur}
      />
      {shown && (
        <ul className="picker-list" id={listId} role="listbox" ref={listRef}>
          {suggestions.length === 0 ? (
            <li className="picker-empty">{PROVINCE_TEXT.noMatch(value)}</li>
          ) : (
            suggestions.map((name, i) => (
              <li
                key={name}
                role="option"
                aria-selected={i === highlight}
                className={'picker-option' + (i === highlight ? ' highlighted' : '')}
                onMouseDown={(event) => {
                  event.preventDefault();
                  take(name);
                }}
                onMouseEnter={() => setHighlight(i)}
              >
                {name}
              </li>
            ))
          )}
        </ul>
      )}
      {unmatched && (
        <div className="province-hint" id={hintId}>
          {PROVINCE_TEXT.unmatched}
        </div>
      )}
    </div>
  );
}
