import QRCode from 'qrcode';

export interface QrMatrix {
  size: number;
  dark: (row: number, col: number) => boolean;
}

/** Version 4 gives the 33 × 33 modules the display is laid out for. */
const DISPLAY_VERSION = 4;

/**
 * The modules of a QR code of the text: version 4 when the text fits in it,
 * else the smallest version that holds it; null when no QR code can hold it.
 */
export function qrModules(text: string): QrMatrix | null {
  for (const version of [DISPLAY_VERSION, undefined]) {
    try {
      const { modules } = QRCode.create(text, { version, errorCorrectionLevel: 'M' });
      return { size: modules.size, dark: (row, col) => Boolean(modules.get(row, col)) };
    } catch {
      // Too long for this version: try the next way.
    }
  }
  return null;
}
