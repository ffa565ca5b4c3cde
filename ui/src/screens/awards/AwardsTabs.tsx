import { PRINT_HIDDEN_CLASS } from '../../export';
import type { CategoryAwards } from './awardsModel';
import { TEXT } from './strings';
import type { View } from './useAwardsSelection';

interface AwardsTabsProps {
  a: CategoryAwards;
  categories: readonly string[];
  /** The categories with unsaved changes; whether the setup and Gate in One views have any. */
  changed: readonly string[];
  setupDot: boolean;
  gioDot: boolean;
  onCategory: (category: string) => void;
  view: View;
  onView: (view: View) => void;
}

/** The tabs of the categories (when there are several) and of the views of one. */
export function AwardsTabs({
  a,
  categories,
  changed,
  setupDot,
  gioDot,
  onCategory,
  view,
  onView,
}: AwardsTabsProps) {
  return (
    <>
      {categories.length > 1 && (
        <div className={'awards-tabs ' + PRINT_HIDDEN_CLASS} role="tablist">
          {categories.map((c) => (
            <button
              key={c}
              type="button"
              role="tab"
              aria-selected={c === a.category}
              className={'awards-tab' + (c === a.category ? ' active' : '')}
              onClick={() => onCategory(c)}
            >
              {c}
              {changed.includes(c) && (
                <span className="awards-dot" aria-hidden="true">
                  {TEXT.changedDot}
                </span>
              )}
            </button>
          ))}
        </div>
      )}

      <div className={'awards-views ' + PRINT_HIDDEN_CLASS} role="tablist">
        {(
          [
            ['winners', TEXT.viewWinners, false],
            ['setup', TEXT.viewSetup, setupDot],
            ...(a.traits.grouped ? [['gio', TEXT.viewGio, gioDot] as const] : []),
          ] as const
        ).map(([v, label, dot]) => (
          <button
            key={v}
            type="button"
            role="tab"
            aria-selected={view === v}
            className={'awards-view-tab' + (view === v ? ' active' : '')}
            onClick={() => onView(v)}
          >
            {label}
            {dot && (
              <span className="awards-dot" aria-hidden="true">
                {TEXT.changedDot}
              </span>
            )}
          </button>
        ))}
      </div>
    </>
  );
}
