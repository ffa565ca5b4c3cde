import { useCallback, useReducer } from 'react';
import {
  browserStorage,
  readPersisted,
  writePersisted,
  type KeyValueStore,
  isBoolean,
  isKeyList,
} from '../../rules';
import { ALL_DIVISIONS } from '../ranking-display/displayParams';
import { displayOnByDefault, keyOf, typePrefix, type TypeDisplaySettings } from './rankingView';
import { SETTING } from './strings';

/** The remembered display settings of one match type of a tournament. */
export function storedDisplaySettings(
  store: KeyValueStore | null,
  tournamentId: string,
  type: string,
): TypeDisplaySettings {
  const prefix = typePrefix(tournamentId, type);
  return {
    on: readPersisted(store, keyOf(prefix, SETTING.displayOn), displayOnByDefault(type), isBoolean),
    divisions: readPersisted(
      store,
      keyOf(prefix, SETTING.displayDivisions),
      [ALL_DIVISIONS],
      isKeyList,
    ),
  };
}

/**
 * The display settings of every match type (whether it has a window, and
 * which divisions it shows). The panel edits one type but the button and the
 * display message read all of them, so they are read straight from storage.
 */
export function useDisplaySettings(tournamentId: string | null) {
  const [version, changed] = useReducer((n: number) => n + 1, 0);

  const settingsOf = useCallback(
    (type: string): TypeDisplaySettings =>
      tournamentId === null
        ? { on: false, divisions: [ALL_DIVISIONS] }
        : storedDisplaySettings(browserStorage(), tournamentId, type),
    // `version` makes a new reader after every change, so that users of it re-run.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- version is the change signal
    [tournamentId, version],
  );

  const save = useCallback(
    (type: string, name: string, value: unknown) => {
      if (tournamentId === null) return;
      writePersisted(browserStorage(), keyOf(typePrefix(tournamentId, type), name), value);
      changed();
    },
    [tournamentId],
  );

  const setOn = useCallback(
    (type: string, on: boolean) => save(type, SETTING.displayOn, on),
    [save],
  );
  const setDivisions = useCallback(
    (type: string, divisions: string[]) => save(type, SETTING.displayDivisions, divisions),
    [save],
  );

  return { settingsOf, setOn, setDivisions };
}
