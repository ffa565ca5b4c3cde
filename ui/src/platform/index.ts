export { invoke, errorText, CommandError, NETWORK_FAILURE } from './invoke';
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
