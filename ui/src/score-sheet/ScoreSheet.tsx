/**
 * Paper score sheets: two per group (one per course), each one A4 landscape
 * page laid out in millimetres. Drawn only for printing; while it is on the
 * page it installs the page rule it is measured against.
 */
import { useMemo, type CSSProperties } from 'react';
import QRCode from 'qrcode';
import {
  digitSize,
  gateColumnWidth,
  lineCount,
  lineHeight,
  PAGE,
  sheetsOf,
  signatureGap,
  signaturePlaces,
  squareSize,
  startsTallyRow,
  TABLE_WIDTH,
  TALLY_NUMBERS,
  type ScoreSheetInput,
  type Sheet,
} from './scoreSheetLayout';
import { SHEET_TEXT } from './strings';
import './scoreSheet.css';

const mm = (value: number) => `${value}mm`;

/**
 * A4 landscape with 6 mm margins, except 5.7 mm at the bottom: some web views
 * cut the page's height down to whole CSS pixels (198 mm is 748.35 px), and a
 * 198 mm sheet would then spill onto a blank page of its own.
 */
export const SCORE_SHEET_PAGE_RULE = `@page { size: A4 landscape; margin: ${PAGE.margin}mm ${PAGE.margin}mm ${PAGE.bottomMargin}mm; }`;

function Field({ label, value, width }: { label: string; value: string; width: number }) {
  return (
    <span className="ss-field">
      <span className="ss-field-label">{label}</span>
      <span className="ss-field-value" style={{ minWidth: mm(width) }}>
        {value}
      </span>
    </span>
  );
}

/**
 * The station's QR code for paper: the lowest error correction keeps the
 * modules of a long link as big as the corner allows, and a one-module quiet
 * zone does since the paper around it is blank.
 */
function SheetQr({ text }: { text: string }) {
  const path = useMemo(() => {
    try {
      const { modules } = QRCode.create(text, { errorCorrectionLevel: 'L' });
      let d = '';
      for (let row = 0; row < modules.size; row++)
        for (let col = 0; col < modules.size; col++)
          if (modules.get(row, col)) d += `M${col + 1} ${row + 1}h1v1h-1z`;
      return { d, full: modules.size + 2 };
    } catch {
      return null;
    }
  }, [text]);
  if (path === null) return null;
  return (
    <div className="ss-qr" title={SHEET_TEXT.stationQr}>
      <div className="ss-qr-label">{SHEET_TEXT.stationQrLabel}</div>
      <svg
        viewBox={`0 0 ${path.full} ${path.full}`}
        width={mm(PAGE.qr)}
        height={mm(PAGE.qr)}
        shapeRendering="crispEdges"
        role="img"
        aria-label={text}
      >
        <rect width={path.full} height={path.full} fill="#fff" />
        <path d={path.d} fill="#000" />
      </svg>
    </div>
  );
}

function Tally({ square }: { square: number }) {
  const style = {
    '--ss-square': mm(square),
    '--ss-digit': mm(digitSize(square)),
  } as CSSProperties;
  return (
    <div className="ss-tally" style={style}>
      {TALLY_NUMBERS.map((n) => (
        <span key={n} className={'ss-square' + (startsTallyRow(n) ? ' ss-row-start' : '')}>
          {n}
        </span>
      ))}
      <span className="ss-square ss-total" />
    </div>
  );
}

function SheetPage({ sheet, input }: { sheet: Sheet; input: ScoreSheetInput }) {
  const { group, course, number, bothCourses } = sheet;
  const gates = Array.from({ length: Math.max(0, input.gates) }, (_, i) => i + 1);
  const lines = lineCount(group, input.minRows);
  const h = lineHeight(lines);
  const b = squareSize(h);
  const places = signaturePlaces(group, lines, input.namesPerRow);
  const gateWidth = gateColumnWidth(input.gates, bothCourses);
  // A line keeps its height however much its names hold: what does not fit is cut.
  const clip = { maxHeight: mm(h - PAGE.border) };

  return (
    <section className="score-sheet" data-course={course} data-sheet={number}>
      <header className={'ss-heading' + (group.stationLink ? ' has-qr' : '')}>
        <div className="ss-heading-main">
          <div className="ss-title">{SHEET_TEXT.heading + input.title}</div>
          <div className="ss-fields">
            <Field label={SHEET_TEXT.group} value={group.label} width={28} />
            <Field label={SHEET_TEXT.matchType} value={input.matchType} width={20} />
            <Field label={SHEET_TEXT.date} value={input.date} width={32} />
            <Field label={SHEET_TEXT.round} value="" width={12} />
            <Field label={SHEET_TEXT.time} value="" width={26} />
            <Field label={SHEET_TEXT.field} value={SHEET_TEXT.course(course)} width={38} />
            <span className="ss-sheet-number">{SHEET_TEXT.sheet(number)}</span>
          </div>
        </div>
        {group.stationLink && <SheetQr text={group.stationLink} />}
      </header>

      {/* Set in by the half of its outer rule that lies outside it, so that
          the sheet's edge does not cut the rule. */}
      <table
        className="ss-table"
        style={{ width: mm(TABLE_WIDTH), marginLeft: mm(PAGE.border / 2) }}
      >
        <colgroup>
          <col style={{ width: mm(PAGE.numberColumn) }} />
          <col style={{ width: mm(PAGE.namesColumn) }} />
          {gates.map((g) => (
            <col key={g} style={{ width: mm(gateWidth) }} />
          ))}
          <col style={{ width: mm(PAGE.totalColumn) }} />
          {bothCourses && <col style={{ width: mm(PAGE.totalColumn) }} />}
        </colgroup>
        <thead>
          <tr>
            <th className="ss-number-head">{SHEET_TEXT.number}</th>
            <th>{SHEET_TEXT.names}</th>
            {gates.map((g) => (
              <th key={g}>{SHEET_TEXT.gate(g)}</th>
            ))}
            <th>{SHEET_TEXT.courseTotal(course)}</th>
            {bothCourses && <th className="ss-both-head">{SHEET_TEXT.bothCourses}</th>}
          </tr>
        </thead>
        <tbody>
          {Array.from({ length: lines }, (_, i) => {
            const player = group.players[i];
            return (
              <tr key={i} className="ss-line" style={{ height: mm(h) }}>
                <td className="ss-line-number">
                  <div className="ss-clip" style={clip}>
                    {i + 1}
                  </div>
                </td>
                <td className="ss-names">
                  <div className="ss-clip" style={clip}>
                    {player && (
                      <>
                        {player.names.map((name, n) => (
                          <div key={n} className="ss-name">
                            {name}
                          </div>
                        ))}
                        {player.note !== '' && <div className="ss-note">{player.note}</div>}
                      </>
                    )}
                  </div>
                </td>
                {gates.map((g) => (
                  <td key={g} className="ss-gate">
                    <Tally square={b} />
                  </td>
                ))}
                <td />
                {bothCourses && <td />}
              </tr>
            );
          })}
        </tbody>
      </table>

      <footer className="ss-signatures" style={{ gap: mm(signatureGap(places)) }}>
        {places.map((name, i) => (
          <div key={i} className="ss-signature">
            <div className="ss-signature-line" />
            <div className="ss-signature-name">{`(${name})`}</div>
          </div>
        ))}
      </footer>
    </section>
  );
}

export function ScoreSheet({ input }: { input: ScoreSheetInput }) {
  return (
    <div className="score-sheets">
      <style>{SCORE_SHEET_PAGE_RULE}</style>
      {sheetsOf(input.groups).map((sheet, i) => (
        <SheetPage key={i} sheet={sheet} input={input} />
      ))}
    </div>
  );
}
