import type { Course, ScoringKind, Sex } from '../../rules';
import { sexWord, type DivisionChoice, type HatView } from './rankingView';
import { TEXT } from './strings';

interface RankingControlsProps {
  isOpen: boolean;
  kind: ScoringKind;
  type: string;
  hatView: HatView;
  onHatView: (view: HatView) => void;
  /** The day is chosen (every view but the cumulative one). */
  showDate: boolean;
  dates: readonly string[];
  date: string;
  onDate: (date: string) => void;
  sex: Sex;
  onSex: (sex: Sex) => void;
  divisionList: readonly DivisionChoice[];
  divisionKey: string;
  onDivision: (key: string) => void;
  start: Course;
  onStart: (course: Course) => void;
}

/** What the ranking shows: the hat view, the day, the sex, the division and the start course. */
export function RankingControls({
  isOpen,
  kind,
  type,
  hatView,
  onHatView,
  showDate,
  dates,
  date,
  onDate,
  sex,
  onSex,
  divisionList,
  divisionKey,
  onDivision,
  start,
  onStart,
}: RankingControlsProps) {
  const S = sexWord(sex);
  return (
    <div className="ranking-controls no-print">
      {!isOpen && kind.kind === 'individual' && (
        <div className="segmented" role="group" aria-label={TEXT.viewLabel}>
          {(
            [
              ['total', TEXT.viewTotal],
              ['daily', TEXT.viewDaily],
            ] as const
          ).map(([value, label]) => (
            <button
              key={value}
              type="button"
              className={'btn' + (hatView === value ? ' active' : '')}
              aria-pressed={hatView === value}
              onClick={() => onHatView(value)}
            >
              {label}
            </button>
          ))}
        </div>
      )}
      {showDate && (
        <label className="control">
          <span>{TEXT.dateLabel}</span>
          <select value={date} onChange={(e) => onDate(e.target.value)}>
            {dates.length === 0 && <option value="">{TEXT.noDay}</option>}
            {dates.map((d) => (
              <option key={d} value={d}>
                {d}
              </option>
            ))}
          </select>
        </label>
      )}
      {kind.kind === 'individual' && (
        <div className="segmented" role="group" aria-label={TEXT.sexLabel}>
          {(['male', 'female'] as const).map((value) => (
            <button
              key={value}
              type="button"
              className={'btn' + (sex === value ? ' active' : '')}
              aria-pressed={sex === value}
              onClick={() => onSex(value)}
            >
              {sexWord(value)}
            </button>
          ))}
        </div>
      )}
      {kind.kind !== 'pair' && (
        <label className="control">
          <span>{TEXT.divisionLabel}</span>
          <select value={divisionKey} onChange={(e) => onDivision(e.target.value)}>
            {divisionList.map((d) => (
              <option key={d.key} value={d.key}>
                {d.label}
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="control">
        <span>
          {kind.kind === 'individual' ? S + TEXT.startCourse : type + TEXT.menStartCourse}
        </span>
        <select value={start} onChange={(e) => onStart(e.target.value as Course)}>
          <option value="A">A</option>
          <option value="B">B</option>
        </select>
      </label>
    </div>
  );
}
