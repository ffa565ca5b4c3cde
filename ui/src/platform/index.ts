export {
  invoke,
  invokeBytes,
  errorText,
  CommandError,
  NETWORK_FAILURE,
  onCommandDone,
} from './invoke';
export {
  commands,
  type CommandArgs,
  type CommandAnswer,
  type CommandName,
  type SendCommand,
  type SendCommandUnread,
} from './commands';
export { live, LIVE_OFF, type LiveStatus } from './live';
export { stations, STATIONS_OFF, type StationsStatus } from './stations';
export { useListenerStatus, type StatusSource } from './useListenerStatus';
export {
  platformInfo,
  unreadableTournamentFiles,
  type PlatformInfo,
  type ShellKind,
  type UnreadableFile,
} from './info';
export {
  openFileDialog,
  saveFileDialog,
  type FileFilter,
  type OpenDialogOptions,
  type SaveDialogOptions,
} from './dialogs';
export {
  openAppWindow,
  findAppWindow,
  focusAppWindow,
  closeAppWindow,
  setOwnWindowFullscreen,
  isOwnWindowFullscreen,
  emitAppEvent,
  listenAppEvent,
  type AppWindowOptions,
} from './windows';
