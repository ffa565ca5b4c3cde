import { useMemo } from 'react';
import { Link } from 'react-router-dom';
import { thaiLongDate } from '../rules';
import { HOME_CARDS, HOME_TEXT } from './strings';
import { homeFigures, NO_FIGURES } from './startup';
import { useTournaments } from './TournamentContext';
import { useTournamentLists } from '../store';

const HOME_LISTS = ['athletes', 'matchDates', 'cards'] as const;

export function HomePage() {
  const { current, tournaments } = useTournaments();
  const currentId = current?.id ?? null;
  const { lists } = useTournamentLists(currentId, HOME_LISTS);
  // The figures are a summary only: until the lists are read the dashes stay.
  const figures = useMemo(
    () =>
      lists === null ? NO_FIGURES : homeFigures(lists.athletes, lists.matchDates, lists.cards),
    [lists],
  );

  const shown = current ? figures : NO_FIGURES;
  const figureList: [string, string][] = [
    [shown.athletes, HOME_TEXT.figures.athletes],
    [shown.sexes, HOME_TEXT.figures.sexes],
    [shown.matchDates, HOME_TEXT.figures.matchDates],
    [shown.cards, HOME_TEXT.figures.cards],
    [String(tournaments.length), HOME_TEXT.figures.tournaments],
  ];

  return (
    <div className="home">
      <section className="banner">
        <p className="banner-welcome">{HOME_TEXT.welcome}</p>
        {current ? (
          <>
            <span className="badge">{HOME_TEXT.currentBadge}</span>
            <h1 className="banner-title">{current.name}</h1>
            <div className="chips">
              {current.venue && <span className="chip">{HOME_TEXT.venueChip + current.venue}</span>}
              {current.eventDate && (
                <span className="chip">{HOME_TEXT.dateChip + thaiLongDate(current.eventDate)}</span>
              )}
              <span className="chip">
                {current.format === 'open' ? HOME_TEXT.formatChip.open : HOME_TEXT.formatChip.hat}
              </span>
            </div>
          </>
        ) : (
          <p className="banner-empty">{HOME_TEXT.noCurrent}</p>
        )}
      </section>

      <section className="figures">
        {figureList.map(([value, label]) => (
          <div className="figure" key={label}>
            <div className="figure-value">{value}</div>
            <div className="figure-label">{label}</div>
          </div>
        ))}
      </section>

      <nav className="cards">
        {HOME_CARDS.map((card) => (
          <Link className="card-link" to={card.to} key={card.to}>
            <span className="card-icon" aria-hidden="true">
              {card.icon}
            </span>
            <span className="card-title">{card.title}</span>
            <span className="card-description">{card.description}</span>
          </Link>
        ))}
      </nav>
    </div>
  );
}
