/**
 * Picks an athlete to add to a group. The value resets after each choice,
 * so the same control adds one athlete after another.
 */
import type { Athlete } from '../../rules';
import { sexLabel } from './groupsModel';

export function CandidatePicker({
  athletes,
  placeholder,
  onChoose,
}: {
  athletes: readonly Athlete[];
  placeholder: string;
  onChoose: (id: string) => void;
}) {
  return (
    <select
      className="group-picker"
      aria-label={placeholder}
      value=""
      onChange={(e) => {
        if (e.target.value !== '') onChoose(e.target.value);
      }}
    >
      <option value="">{placeholder}</option>
      {athletes.map((a) => (
        <option key={a.id} value={a.id}>
          {`${a.name} (${sexLabel(a.sex)})`}
        </option>
      ))}
    </select>
  );
}
