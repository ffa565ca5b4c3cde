import { useCallback, useEffect } from 'react';
import {
  closeAppWindow,
  emitAppEvent,
  errorText,
  findAppWindow,
  focusAppWindow,
  openAppWindow,
} from '../../platform';
import type { Tournament } from '../../rules';
import { displayWindowLabel } from '../../display/displayParams';
import { DISPLAY_EVENT } from '../../display/strings';
import { displayMessage, displayWindowSteps } from './rankingView';
import { TEXT } from './strings';
import type { useDisplaySettings } from './useDisplaySettings';

interface DisplayWindowsInputs {
  current: Tournament | null;
  date: string;
  /** The match types in use, and the one on show. */
  types: string[];
  type: string;
  display: ReturnType<typeof useDisplaySettings>;
  setError: (message: string | null) => void;
}

/** The ranking display windows of an OPEN tournament: which types go on them, and opening them. */
export function useDisplayWindows(inputs: DisplayWindowsInputs) {
  const { current, date, types, type, display, setError } = inputs;
  const tournamentId = current?.id ?? null;
  const format = current?.format ?? 'hat';
  const chosenTypes = types.filter((t) => display.settingsOf(t).on);
  const selectedDisplay = display.settingsOf(type);
  const selectedDivisionsKey = selectedDisplay.divisions.join(',');
  const { settingsOf } = display;

  // Open display windows follow the screen; a failure to tell them is of no consequence.
  useEffect(() => {
    if (tournamentId === null) return;
    emitAppEvent(DISPLAY_EVENT, displayMessage(tournamentId, date, types, settingsOf)).catch(
      () => {},
    );
    // The message is sent on these changes only, not on every redraw.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [tournamentId, date, format, type, selectedDivisionsKey]);

  const openDisplays = useCallback(async () => {
    if (!current) return;
    const open = new Set<string>();
    for (const i of types.keys()) {
      const label = displayWindowLabel(i);
      try {
        if (await findAppWindow(label)) open.add(label);
      } catch {
        // An unanswered question counts as "not open".
      }
    }
    const message = displayMessage(current.id, date, types, settingsOf);
    const steps = displayWindowSteps(types, settingsOf, (label) => open.has(label), current, date);
    const failures: string[] = [];
    for (const step of steps) {
      try {
        if (step.kind === 'close') await closeAppWindow(step.label);
        else if (step.kind === 'show') {
          await emitAppEvent(DISPLAY_EVENT, message).catch(() => {});
          await focusAppWindow(step.label);
        } else {
          await openAppWindow(step);
        }
      } catch (e) {
        if (step.kind === 'open') failures.push(TEXT.openFailed(step.type, errorText(e)));
      }
    }
    setError(failures.length > 0 ? failures.join(' · ') : null);
  }, [current, types, settingsOf, date, setError]);

  return { chosenTypes, selectedDisplay, openDisplays };
}
