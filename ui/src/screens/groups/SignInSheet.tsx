/**
 * The sign-in sheet: per side a print header and a table of every group's
 * athletes with room to sign. A group's rows stay together on one page.
 */
import { PrintHeader, type ExportTournament } from '../../export';
import type { SignInBlock } from './groupsPrint';
import { PRINT_TEXT } from './strings';

const MARGIN = { topBottom: 12, sides: 10 };
export const SIGN_IN_PAGE_RULE = `@page { size: A4 portrait; margin: ${MARGIN.topBottom}mm ${MARGIN.sides}mm; }`;

/**
 * The sheet is exactly as wide as the page between its margins. A web view
 * that lays a narrower document out at a width of its own and stretches it
 * to the paper (the desktop one does, by a fifteenth) then prints it at its
 * true size, as it prints the score sheets.
 */
const SHEET_WIDTH = `${210 - 2 * MARGIN.sides}mm`;

function NameWords({ name }: { name: string }) {
  // Each word stays whole; a long name breaks only between words.
  const words = name.split(/\s+/).filter((w) => w !== '');
  return (
    <>
      {words.map((word, i) => (
        <span key={i} className="signin-word">
          {word}
          {i < words.length - 1 ? ' ' : ''}
        </span>
      ))}
    </>
  );
}

export function SignInSheet({
  blocks,
  tournament,
}: {
  blocks: readonly SignInBlock[];
  tournament: ExportTournament | null;
}) {
  const c = PRINT_TEXT.columns;
  return (
    <div className="signin-sheet" style={{ width: SHEET_WIDTH }}>
      <style>{SIGN_IN_PAGE_RULE}</style>
      {blocks.map((block, b) => (
        <section key={b} className={'signin-block' + (b > 0 ? ' signin-new-page' : '')}>
          <PrintHeader title={block.title} subtitle={block.subtitle} tournament={tournament} />
          <table className="signin-table">
            <colgroup>
              <col className="signin-col-group" />
              <col className="signin-col-number" />
              <col />
              {block.showSex && <col className="signin-col-sex" />}
              <col className="signin-col-province" />
              <col className="signin-col-signature" />
            </colgroup>
            <thead>
              <tr>
                <th>{c.group}</th>
                <th>{c.number}</th>
                <th>{c.name}</th>
                {block.showSex && <th>{c.sex}</th>}
                <th>{c.province}</th>
                <th>{c.signature}</th>
              </tr>
            </thead>
            {block.groups.map((rows, g) => (
              <tbody key={g} className="signin-group">
                {rows.map((row, r) => (
                  <tr key={r} className={row.startsPair && r > 0 ? 'signin-pair-start' : undefined}>
                    <td className="signin-group-cell">
                      {row.group && (
                        <>
                          <div className="signin-group-name">{row.group.name}</div>
                          {row.group.division && (
                            <div className="signin-group-division">{row.group.division}</div>
                          )}
                        </>
                      )}
                    </td>
                    <td className="signin-number">{row.number ?? ''}</td>
                    <td>
                      <NameWords name={row.name} />
                    </td>
                    {block.showSex && <td>{row.sex}</td>}
                    <td>{row.province}</td>
                    <td className="signin-signature">
                      <div className="signin-signature-line" />
                    </td>
                  </tr>
                ))}
              </tbody>
            ))}
          </table>
        </section>
      ))}
    </div>
  );
}
