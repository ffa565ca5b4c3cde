// Every text and storage key of the handicap screen, in one place.
import type { Sex } from '../../rules';

export type ScoreMode = 'stroke' | 'vsPar';

export const TEXT = {
  heading: 'แฮนดิแคป',
  sexWord: { male: 'ชาย', female: 'หญิง' } satisfies Record<Sex, string>,
  subtitle: { stroke: 'คะแนนแบบ Stroke', vsPar: 'คะแนนเทียบพาร์' } satisfies Record<
    ScoreMode,
    string
  >,
  mode: { stroke: 'Stroke', vsPar: 'vs Par' } satisfies Record<ScoreMode, string>,
  modeLabel: 'โหมดคะแนน',
  sexLabel: 'เพศ',
  addGame: '+ เพิ่มเกม',
  noTournament: 'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนบันทึกคะแนน (แถบด้านบน → "จัดการ")',
  hint: (coursePar: number, gates: number, gatePar: number) =>
    'บันทึกคะแนนเป็นเกม ๆ กด "+ เพิ่มเกม" เพื่อเปิดเกมใหม่ ค่าเฉลี่ยคิดจากทุกเกมที่ลงคะแนนไว้ — ' +
    'โหมด Stroke กรอกจำนวนตีรวม, โหมด vs Par กรอกส่วนต่างจากพาร์ (พาร์สนาม ' +
    `${coursePar} = ${gates} ประตู × พาร์ ${gatePar}) ` +
    'บันทึกอัตโนมัติเมื่อออกจากช่อง ล้างช่องว่างเพื่อลบคะแนน',
  columns: { order: 'ลำดับ', name: 'ชื่อ', played: 'เล่นแล้ว', average: 'ค่าเฉลี่ย', handicap: 'HCP' },
  game: (n: number) => `เกม ${n}`,
  noAthletes: (sexWord: string) => `ยังไม่มีนักกีฬา${sexWord} — เพิ่มได้ที่หน้าลงทะเบียน`,
  cellLabel: (name: string, game: number) => `${name} เกม ${game}`,
  none: '-',
} as const;

/** Remembered settings live under "handicap:<tournament id>:<name>". */
export const SETTING_PREFIX = 'handicap';
export const SETTING = { gender: 'gender', mode: 'mode' } as const;
