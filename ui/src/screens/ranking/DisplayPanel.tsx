import type { ScoringKind } from '../../rules';
import { LivePanel } from '../../live/LivePanel';
import {
  displayChoices,
  displayPlanText,
  toggleDisplayDivision,
  type TypeDisplaySettings,
} from './rankingView';
import { TEXT } from './strings';
import type { useDisplaySettings } from './useDisplaySettings';

interface DisplayPanelProps {
  type: string;
  kind: ScoringKind;
  /** The display settings of the type on show, and the types chosen for display windows. */
  selectedDisplay: TypeDisplaySettings;
  chosenTypes: readonly string[];
  display: ReturnType<typeof useDisplaySettings>;
}

/** An OPEN tournament's choice of what its display windows show, and the live results. */
export function DisplayPanel({
  type,
  kind,
  selectedDisplay,
  chosenTypes,
  display,
}: DisplayPanelProps) {
  return (
    <div className="display-panel no-print">
      <label className="check">
        <input
          type="checkbox"
          checked={selectedDisplay.on}
          onChange={(e) => display.setOn(type, e.target.checked)}
        />
        {TEXT.displayOn(type)}
      </label>
      {selectedDisplay.on && kind.kind !== 'pair' && (
        <div className="display-divisions">
          <span>{TEXT.displayDivisions}</span>
          {displayChoices().map((choice) => (
            <label key={choice.key} className="check">
              <input
                type="checkbox"
                checked={selectedDisplay.divisions.includes(choice.key)}
                onChange={(e) =>
                  display.setDivisions(
                    type,
                    toggleDisplayDivision(selectedDisplay.divisions, choice.key, e.target.checked),
                  )
                }
              />
              {choice.label}
            </label>
          ))}
          {selectedDisplay.divisions.length > 1 && (
            <span className="muted">{TEXT.displayTogether(selectedDisplay.divisions.length)}</span>
          )}
        </div>
      )}
      <p className="hint">{displayPlanText(chosenTypes)}</p>
      <LivePanel />
    </div>
  );
}
