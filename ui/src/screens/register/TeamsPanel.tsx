import { AthletePicker } from '../../components/AthletePicker';
import { nextPairName, registrationModeOf, type Athlete, type Team } from '../../rules';
import { TEAM_TEXT } from './strings';
import {
  isPairMode,
  kindLabel,
  memberChip,
  memberRange,
  shownSlots,
  slotChoices,
  unmixedPairSex,
  type TeamFormState,
} from './teamForm';

const SEX_WORD = { male: 'ชาย', female: 'หญิง' } as const;

export interface TeamsPanelProps {
  mode: string;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  form: TeamFormState;
  onForm: (form: TeamFormState) => void;
  canSave: boolean;
  onSave: () => void;
  onCancel: () => void;
  onEdit: (team: Team) => void;
  onDelete: (team: Team) => void;
}

/** The form and list of the teams or pairs of one multi-member match type. */
export function TeamsPanel({
  mode,
  athletes,
  teams,
  form,
  onForm,
  canSave,
  onSave,
  onCancel,
  onEdit,
  onDelete,
}: TeamsPanelProps) {
  const { minMembers, maxMembers } = registrationModeOf(mode);
  const kind = kindLabel(mode);
  const editing = form.editingId !== null;
  const slots = shownSlots(form.slots, mode);
  const listed = teams.filter((t) => t.matchType === mode);
  const chosen = slots.flatMap((id) => athletes.filter((a) => a.id === id));
  const unmixed = unmixedPairSex(chosen, mode);

  const setSlot = (index: number, id: string) =>
    onForm({ ...form, slots: slots.map((s, i) => (i === index ? id : s)) });

  return (
    <>
      <form
        className={'panel team-form no-print' + (editing ? ' is-editing' : '')}
        aria-label={TEAM_TEXT.save(kind)}
        onSubmit={(event) => {
          event.preventDefault();
          onSave();
        }}
      >
        {editing && (
          <div className="editing-banner">
            {TEAM_TEXT.editingBanner(form.name)}{' '}
            <button type="button" className="link-button" onClick={onCancel}>
              {TEAM_TEXT.cancel}
            </button>
          </div>
        )}
        <div className="field">
          <label htmlFor="team-name">{TEAM_TEXT.nameLabel(kind)}</label>
          <input
            id="team-name"
            type="text"
            placeholder={
              isPairMode(mode)
                ? TEAM_TEXT.pairPlaceholder(nextPairName(teams, mode))
                : TEAM_TEXT.teamPlaceholder
            }
            value={form.name}
            onChange={(e) => onForm({ ...form, name: e.target.value })}
          />
        </div>
        <div className="team-members">
          <div>
            {TEAM_TEXT.members}{' '}
            <span className="muted small">{TEAM_TEXT.memberRange(memberRange(mode))}</span>
          </div>
          {slots.map((id, i) => (
            <div className="slot-row" key={i}>
              <span className="slot-number">{`${i + 1}.`}</span>
              <AthletePicker
                athletes={slotChoices(athletes, teams, mode, form.editingId, slots, i)}
                value={id}
                onChange={(chosen) => setSlot(i, chosen)}
                placeholder={TEAM_TEXT.memberPlaceholder}
                ariaLabel={TEAM_TEXT.memberLabel(i + 1)}
              />
              {slots.length > minMembers && (
                <button
                  type="button"
                  className="btn btn-icon"
                  onClick={() => onForm({ ...form, slots: slots.filter((_, k) => k !== i) })}
                >
                  {TEAM_TEXT.removeSlot}
                </button>
              )}
            </div>
          ))}
          {slots.length < maxMembers && (
            <button
              type="button"
              className="btn"
              onClick={() => onForm({ ...form, slots: [...slots, ''] })}
            >
              {TEAM_TEXT.addSlot}
            </button>
          )}
          {unmixed !== null && (
            <p className="pair-mix-warning" role="status">
              {TEAM_TEXT.unmixedPair(mode, SEX_WORD[unmixed])}
            </p>
          )}
          <p className="hint">{TEAM_TEXT.hint(mode)}</p>
        </div>
        <div className="button-row form-actions">
          <button type="submit" className="btn btn-primary" disabled={!canSave}>
            {editing ? TEAM_TEXT.saveEdit : TEAM_TEXT.save(kind)}
          </button>
          {editing && (
            <button type="button" className="btn" onClick={onCancel}>
              {TEAM_TEXT.cancel}
            </button>
          )}
        </div>
      </form>

      <section className="panel team-list">
        <h2>{TEAM_TEXT.listHeading(kind, listed.length)}</h2>
        <div className="table-wrap">
          <table className="data-table" data-export-title={TEAM_TEXT.listTitle(kind)}>
            <thead>
              <tr>
                <th>{TEAM_TEXT.columns.order}</th>
                <th>{TEAM_TEXT.columns.name}</th>
                <th>{TEAM_TEXT.columns.members}</th>
                <th className="no-print">{TEAM_TEXT.columns.actions}</th>
              </tr>
            </thead>
            <tbody>
              {listed.length === 0 ? (
                <tr>
                  <td colSpan={4} className="empty-row">
                    {TEAM_TEXT.none(kind)}
                  </td>
                </tr>
              ) : (
                listed.map((team, i) => {
                  const sameSex = unmixedPairSex(team.members, mode);
                  return (
                    <tr
                      key={team.id}
                      className={team.id === form.editingId ? 'editing-row' : undefined}
                    >
                      <td>{i + 1}</td>
                      <td>{team.name}</td>
                      <td data-export-value={team.members.map(memberChip).join(', ')}>
                        {team.members.map((m) => (
                          <span key={m.id} className="type-chip">
                            {memberChip(m)}
                          </span>
                        ))}
                        {sameSex !== null && (
                          <span className="pair-mix-badge" title={TEAM_TEXT.unmixedTip}>
                            {TEAM_TEXT.unmixedBadge(SEX_WORD[sameSex])}
                          </span>
                        )}
                      </td>
                      <td className="no-print row-actions">
                        <button type="button" className="link-button" onClick={() => onEdit(team)}>
                          {TEAM_TEXT.edit}
                        </button>
                        <span className="muted"> | </span>
                        <button
                          type="button"
                          className="link-button danger"
                          onClick={() => onDelete(team)}
                        >
                          {TEAM_TEXT.remove}
                        </button>
                      </td>
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </div>
      </section>
    </>
  );
}
