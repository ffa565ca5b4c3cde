import { Component, lazy, type ComponentType, type ReactNode } from 'react';
import { RELOAD_PAGE, SCREEN_FAILED } from './strings';

/**
 * A screen whose script is read the first time it is opened, so the start
 * reads and runs only what the home page needs. Navigation waits on the
 * screen's script with the current screen still shown.
 */
export function lazyScreen<K extends string>(
  load: () => Promise<Record<K, ComponentType>>,
  name: K,
) {
  return lazy(async () => ({ default: (await load())[name] }));
}

/**
 * Shows a message in place of a screen that cannot be shown, instead of
 * leaving the whole window blank: its script could not be read (a server
 * updated under an open page names its files anew) or it failed to draw.
 * The frame around it stays usable; moving to another screen clears it.
 */
interface FailureProps {
  children: ReactNode;
  resetKey: string;
}

interface FailureState {
  failed: boolean;
  resetKey: string;
}

export class ScreenFailure extends Component<FailureProps, FailureState> {
  override state: FailureState = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: FailureProps, state: FailureState) {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="error-text" role="alert">
        <p>{SCREEN_FAILED}</p>
        <button type="button" onClick={() => window.location.reload()}>
          {RELOAD_PAGE}
        </button>
      </div>
    );
  }
}
