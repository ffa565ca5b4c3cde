/** One group on the play-group screen: its name, settings, members and the way to add more. */
import { useRef, useState } from 'react';
import { rules, type Course, type GroupInput } from '../../rules';
import { CandidatePicker } from './CandidatePicker';
import {
  addAthlete,
  addPair,
  candidatesFor,
  deleteConfirmation,
  deleteGroup,
  moveUnit,
  removeAthletes,
  renameGroup,
  setAgeDivision,
  setStartCourse,
  sexLabel,
  unitsOf,
  type GroupsView,
  type ShownGroup,
} from './groupsModel';
import { TEXT } from './strings';

const COURSES: readonly Course[] = ['A', 'B'];

function GroupName({ shown, onRename }: { shown: ShownGroup; onRename: (text: string) => void }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  // Enter commits and then the input loses focus: the second commit is ignored.
  const done = useRef(false);

  if (!editing) {
    return (
      <div className="group-name">
        <h3>{shown.shownName}</h3>
        <button
          type="button"
          className="btn-icon group-rename"
          title={TEXT.renameTooltip}
          aria-label={TEXT.renameLabel(shown.shownName)}
          onClick={() => {
            done.current = false;
            setText(shown.group.name ?? '');
            setEditing(true);
          }}
        >
          {TEXT.renameButton}
        </button>
      </div>
    );
  }
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    setEditing(false);
    if (commit) onRename(text);
  };
  return (
    <div className="group-name">
      <input
        type="text"
        className="group-name-input"
        aria-label={TEXT.nameInputLabel}
        placeholder={shown.autoName}
        value={text}
        autoFocus
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            finish(true);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            finish(false);
          }
        }}
        onBlur={() => finish(true)}
      />
    </div>
  );
}

export function GroupCard({
  shown,
  view,
  onChange,
}: {
  shown: ShownGroup;
  view: GroupsView;
  onChange: (next: GroupInput[] | null) => void;
}) {
  const { w, groups, range } = view;
  const { index, group } = shown;
  const units = unitsOf(group, w);

  const remove = () => {
    if (shown.size > 0 && !window.confirm(deleteConfirmation(shown, range.unit))) return;
    onChange(deleteGroup(groups, index));
  };

  const candidates = w.pairMode ? [] : candidatesFor(view, group.sex, shown.division);

  return (
    <article className="group-card" aria-label={shown.shownName}>
      <div className="group-card-head">
        <GroupName shown={shown} onRename={(text) => onChange(renameGroup(groups, index, text))} />
        <span className={'group-size' + (shown.outOfRange ? ' amber' : '')}>
          {TEXT.size(shown.size, range.max, range.unit)}
        </span>
        <button type="button" className="btn btn-danger group-delete" onClick={remove}>
          {TEXT.deleteGroup}
        </button>
      </div>

      <div className="group-settings">
        <label>
          {TEXT.startCourse}{' '}
          <select
            value={group.startCourse}
            onChange={(e) => onChange(setStartCourse(groups, index, e.target.value as Course))}
          >
            {COURSES.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </select>
        </label>
        {!w.pairMode && (
          <label>
            {TEXT.ageDivision}{' '}
            <select
              value={group.ageDivision ?? ''}
              onChange={(e) =>
                onChange(
                  setAgeDivision(groups, index, e.target.value === '' ? null : e.target.value),
                )
              }
            >
              <option value="">{TEXT.allAges}</option>
              {rules.ageDivisions.map((d) => (
                <option key={d.key} value={d.key}>
                  {d.label}
                </option>
              ))}
              {group.ageDivision && !shown.division && (
                <option value={group.ageDivision}>{group.ageDivision}</option>
              )}
            </select>
          </label>
        )}
        {shown.unfit > 0 && <span className="amber small">{TEXT.unfit(shown.unfit)}</span>}
      </div>

      {units.length === 0 ? (
        <p className="group-empty muted">{w.pairMode ? TEXT.noPairs : TEXT.noMembers}</p>
      ) : (
        <ol className="group-members">
          {units.map((ids, u) => {
            const members = ids.map((id) => w.byId.get(id)).filter((a) => a !== undefined);
            return (
              <li key={ids.join('+')} className="group-member">
                <span className="group-member-text">
                  {w.pairMode ? (
                    members.map((m) => `${m.name} (${sexLabel(m.sex)})`).join(' + ')
                  ) : (
                    <>
                      {members[0]?.name}
                      {group.sex === null && members[0] && (
                        <span className="muted">{` (${sexLabel(members[0].sex)})`}</span>
                      )}
                      <span className="muted">{' ' + (members[0]?.province ?? '')}</span>
                    </>
                  )}
                </span>
                <span className="group-member-actions">
                  <button
                    type="button"
                    className="btn-icon"
                    aria-label={TEXT.moveUpLabel}
                    title={TEXT.moveUpLabel}
                    disabled={u === 0}
                    onClick={() => onChange(moveUnit(groups, index, u, -1, w))}
                  >
                    {TEXT.moveUp}
                  </button>
                  <button
                    type="button"
                    className="btn-icon"
                    aria-label={TEXT.moveDownLabel}
                    title={TEXT.moveDownLabel}
                    disabled={u === units.length - 1}
                    onClick={() => onChange(moveUnit(groups, index, u, 1, w))}
                  >
                    {TEXT.moveDown}
                  </button>
                  <button
                    type="button"
                    className="btn-icon btn-danger"
                    aria-label={w.pairMode ? TEXT.removePairLabel : TEXT.removeAthleteLabel}
                    title={w.pairMode ? TEXT.removePairLabel : TEXT.removeAthleteLabel}
                    onClick={() => onChange(removeAthletes(groups, index, ids))}
                  >
                    {TEXT.remove}
                  </button>
                </span>
              </li>
            );
          })}
        </ol>
      )}

      {w.pairMode
        ? shown.size < range.max &&
          (view.unplacedPairs.length > 0 ? (
            <select
              className="group-picker"
              aria-label={TEXT.choosePairLabel}
              value=""
              onChange={(e) => {
                const pair = view.unplacedPairs.find((p) => p.id === e.target.value);
                if (pair) onChange(addPair(groups, index, pair));
              }}
            >
              <option value="">{TEXT.choosePair}</option>
              {view.unplacedPairs.map((p) => (
                <option key={p.id} value={p.id}>
                  {TEXT.pairOption(p.name, p.members.map((m) => m.name).join(' / '))}
                </option>
              ))}
            </select>
          ) : (
            <p className="group-full muted small">{TEXT.allPairsPlaced}</p>
          ))
        : shown.size < rules.groupMaxSize &&
          (candidates.length > 0 ? (
            <CandidatePicker
              athletes={candidates}
              placeholder={TEXT.pickerPlaceholder}
              onChoose={(id) => onChange(addAthlete(groups, index, id))}
            />
          ) : (
            <p className="group-full muted small">
              {TEXT.nobodyLeft(
                group.sex === null ? null : sexLabel(group.sex),
                shown.division?.label ?? null,
              )}
            </p>
          ))}
    </article>
  );
}
