/**
 * Picks an athlete to add to a group: the shared athlete picker, typed into
 * by a few letters of a name or province. It never holds a choice itself, so
 * after each choice it is empty again and adds the next athlete.
 */
import { AthletePicker } from '../../components/AthletePicker';
import type { Athlete } from '../../rules';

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
    <div className="group-picker">
      <AthletePicker
        athletes={athletes}
        value=""
        placeholder={placeholder}
        ariaLabel={placeholder}
        onChange={(id) => {
          if (id !== '') onChoose(id);
        }}
      />
    </div>
  );
}
