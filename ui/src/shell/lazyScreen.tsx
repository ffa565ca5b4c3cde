import {
  Component,
  createElement,
  lazy,
  useState,
  type ComponentType,
  type ReactNode,
} from 'react';
import { RELOAD_PAGE, SCREEN_FAILED } from './strings';

/** A screen read on first use, which can also be read ahead of that. */
export type LazyScreen = ComponentType & {
  /** Reads the screen's script now; a failure is not kept, so opening it tries again. */
  preload: () => Promise<void>;
};

/**
 * A screen whose script is read the first time it is opened, so the start
 * reads and runs only what the home page needs. Navigation waits on the
 * screen's script with the current screen still shown. Once the script is
 * read (opened before, or `preload` called while the window was idle) the
 * screen draws at once, with no round through the suspense fallback.
 */
export function lazyScreen<K extends string>(
  load: () => Promise<Record<K, ComponentType>>,
  name: K,
): LazyScreen {
  let screen: ComponentType | null = null;
  let reading: Promise<ComponentType> | null = null;
  const read = () =>
    (reading ??= load().then(
      (module) => (screen = module[name]),
      (error: unknown) => {
        reading = null;
        throw error;
      },
    ));
  const Later = lazy(async () => ({ default: await read() }));
  function Screen() {
    // Chosen once per opening: changing it later would draw the screen anew.
    const [shown] = useState(() => screen ?? Later);
    return createElement(shown);
  }
  Screen.preload = () => read().then(() => undefined);
  return Screen;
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
