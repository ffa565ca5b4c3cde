/** The one update state of this window, wired to the shell and the core. */
import { useSyncExternalStore } from 'react';
import { commands, platformInfo } from '../platform';
import { UpdateStore, type UpdateState } from './update';

export const updateStore = new UpdateStore({
  server: async () => (await platformInfo()).updateServer,
  fetch: (input, init) => fetch(input, init),
  checkUpdate: (manifest) => commands.check_update({ manifest }),
});

/** Redraws the caller whenever the update state changes. */
export function useUpdateState(): UpdateState {
  return useSyncExternalStore(updateStore.subscribe, updateStore.getState);
}
