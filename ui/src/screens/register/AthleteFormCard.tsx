import type { FormEvent } from 'react';
import { ProvinceInput } from '../../components/ProvinceInput';
import type { Sex } from '../../rules';
import {
  athleteFieldErrors,
  digitsOnly,
  matchTypeChoices,
  toggleMatchType,
  type AthleteForm,
} from './athleteForm';
import { FORM_TEXT } from './strings';

export interface AthleteFormCardProps {
  form: AthleteForm;
  onChange: (form: AthleteForm) => void;
  /** The athlete's name while editing, else null (adding). */
  editingName: string | null;
  mode: string;
  canSave: boolean;
  onSubmit: () => void;
  onCancel: () => void;
}

export function AthleteFormCard({
  form,
  onChange,
  editingName,
  mode,
  canSave,
  onSubmit,
  onCancel,
}: AthleteFormCardProps) {
  const editing = editingName !== null;
  const set = <K extends keyof AthleteForm>(key: K, value: AthleteForm[K]) =>
    onChange({ ...form, [key]: value });
  const fieldErrors = athleteFieldErrors(form);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form
      className={'panel athlete-form no-print' + (editing ? ' is-editing' : '')}
      onSubmit={submit}
      aria-label={editing ? FORM_TEXT.submitEdit : FORM_TEXT.submitAdd}
    >
      {editing && (
        <div className="editing-banner">
          {FORM_TEXT.editingBanner(editingName)}{' '}
          <button type="button" className="link-button" onClick={onCancel}>
            {FORM_TEXT.cancel}
          </button>
        </div>
      )}
      <div className="form-grid">
        <div className="field">
          <label htmlFor="athlete-name">{FORM_TEXT.name}</label>
          <input
            id="athlete-name"
            type="text"
            placeholder={FORM_TEXT.namePlaceholder}
            value={form.name}
            aria-invalid={fieldErrors.name !== null}
            aria-describedby={fieldErrors.name !== null ? 'athlete-name-error' : undefined}
            onChange={(e) => set('name', e.target.value)}
          />
          {fieldErrors.name !== null && (
            <p id="athlete-name-error" className="field-error">
              {fieldErrors.name}
            </p>
          )}
        </div>
        <div className="field">
          <label htmlFor="athlete-age">{FORM_TEXT.age}</label>
          <input
            id="athlete-age"
            type="text"
            inputMode="numeric"
            placeholder={FORM_TEXT.agePlaceholder}
            value={form.age}
            aria-invalid={fieldErrors.age !== null}
            aria-describedby={fieldErrors.age !== null ? 'athlete-age-error' : undefined}
            onChange={(e) => set('age', digitsOnly(e.target.value))}
          />
          {fieldErrors.age !== null && (
            <p id="athlete-age-error" className="field-error">
              {fieldErrors.age}
            </p>
          )}
        </div>
        <div className="field">
          <label htmlFor="athlete-sex">{FORM_TEXT.sex}</label>
          <select
            id="athlete-sex"
            value={form.sex}
            onChange={(e) => set('sex', e.target.value as Sex)}
          >
            <option value="male">{FORM_TEXT.male}</option>
            <option value="female">{FORM_TEXT.female}</option>
          </select>
        </div>
        <div className="field">
          <label htmlFor="athlete-province">{FORM_TEXT.province}</label>
          <ProvinceInput
            id="athlete-province"
            value={form.province}
            onChange={(text) => set('province', text)}
          />
        </div>
        <div className="field wide">
          <label htmlFor="athlete-address">{FORM_TEXT.address}</label>
          <input
            id="athlete-address"
            type="text"
            placeholder={FORM_TEXT.addressPlaceholder}
            value={form.address}
            onChange={(e) => set('address', e.target.value)}
          />
        </div>
        <div className="field">
          <label htmlFor="athlete-phone">{FORM_TEXT.phone}</label>
          <input
            id="athlete-phone"
            type="text"
            inputMode="numeric"
            placeholder={FORM_TEXT.phonePlaceholder}
            value={form.phone}
            onChange={(e) => set('phone', digitsOnly(e.target.value))}
          />
        </div>
        <div className="field">
          <label htmlFor="athlete-id-card">{FORM_TEXT.idCard}</label>
          <input
            id="athlete-id-card"
            type="text"
            inputMode="numeric"
            placeholder={FORM_TEXT.idCardPlaceholder}
            value={form.idCard}
            onChange={(e) => set('idCard', digitsOnly(e.target.value))}
          />
        </div>
        <div className="field">
          <label htmlFor="athlete-medical">{FORM_TEXT.medical}</label>
          <input
            id="athlete-medical"
            type="text"
            placeholder={FORM_TEXT.medicalPlaceholder}
            value={form.medicalCondition}
            onChange={(e) => set('medicalCondition', e.target.value)}
          />
        </div>
      </div>

      {editing ? (
        <fieldset className="match-type-choice">
          <legend>
            {FORM_TEXT.matchTypes} <span className="muted small">{FORM_TEXT.matchTypesNote}</span>
          </legend>
          {matchTypeChoices(form.matchTypes).map((type) => (
            <label key={type} className="radio">
              <input
                type="checkbox"
                checked={form.matchTypes.includes(type)}
                onChange={() => set('matchTypes', toggleMatchType(form.matchTypes, type))}
              />
              {type}
            </label>
          ))}
        </fieldset>
      ) : (
        <p className="hint">
          {FORM_TEXT.addingLineBefore}
          <strong>{mode}</strong>
          {FORM_TEXT.addingLineAfter}
        </p>
      )}

      <div className="button-row form-actions">
        <button type="submit" className="btn btn-primary" disabled={!canSave}>
          {editing ? FORM_TEXT.submitEdit : FORM_TEXT.submitAdd}
        </button>
        {editing && (
          <button type="button" className="btn" onClick={onCancel}>
            {FORM_TEXT.cancel}
          </button>
        )}
      </div>
    </form>
  );
}
