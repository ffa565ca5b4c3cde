import { useMemo } from 'react';
import { qrModules } from './qr';

/** A QR code drawn as SVG: dark modules on white with the standard quiet zone. */
export function QrCode({ text, size }: { text: string; size: string }) {
  const matrix = useMemo(() => qrModules(text), [text]);
  if (matrix === null) return null;
  const quiet = 4;
  const full = matrix.size + quiet * 2;
  let path = '';
  for (let row = 0; row < matrix.size; row++) {
    for (let col = 0; col < matrix.size; col++) {
      if (matrix.dark(row, col)) path += `M${col + quiet} ${row + quiet}h1v1h-1z`;
    }
  }
  return (
    <svg
      className="qr-code"
      viewBox={`0 0 ${full} ${full}`}
      width={size}
      height={size}
      shapeRendering="crispEdges"
      role="img"
      aria-label={text}
      data-modules={matrix.size}
    >
      <rect width={full} height={full} fill="#fff" />
      <path d={path} fill="#000" />
    </svg>
  );
}

/** A display window header's QR code with its label and the address written out. */
export function DisplayQr({
  text,
  label,
  className,
}: {
  text: string;
  label: string;
  className?: string;
}) {
  return (
    <div className={'display-qr' + (className ? ' ' + className : '')}>
      <QrCode text={text} size="5.5rem" />
      <div className="display-qr-label">
        {label}
        {text}
      </div>
    </div>
  );
}
