/**
 * One tab per match type, each with its label and a small grey badge (for
 * example how many groups or entrants it has). Choosing a tab makes it active.
 * With one type or none there is nothing to choose, so the row is not drawn.
 *
 *   <MatchTypeTabs types={tabs} active={type} onChange={setType}
 *     label={(t) => tabLabel(t)} badge={(t) => `${count(t)} กลุ่ม`} />
 */
import './MatchTypeTabs.css';

export interface MatchTypeTabsProps {
  types: readonly string[];
  active: string;
  label: (type: string) => string;
  badge?: (type: string) => string;
  onChange: (type: string) => void;
}

export function MatchTypeTabs({ types, active, label, badge, onChange }: MatchTypeTabsProps) {
  if (types.length <= 1) return null;
  return (
    <div className="match-type-tabs no-print" role="tablist">
      {types.map((type) => {
        const selected = type === active;
        return (
          <button
            key={type}
            type="button"
            role="tab"
            aria-selected={selected}
            className={'match-type-tab' + (selected ? ' is-active' : '')}
            onClick={() => {
              if (!selected) onChange(type);
            }}
          >
            <span className="match-type-tab-label">{label(type)}</span>
            {badge && <span className="match-type-tab-badge">{badge(type)}</span>}
          </button>
        );
      })}
    </div>
  );
}
