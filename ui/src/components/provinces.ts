/** The 77 provinces of Thailand, in the order the province input offers them. */
export const THAI_PROVINCES: readonly string[] = [
  'กรุงเทพมหานคร',
  'กระบี่',
  'กาญจนบุรี',
  'กาฬสินธุ์',
  'กำแพงเพชร',
  'ขอนแก่น',
  'จันทบุรี',
  'ฉะเชิงเทรา',
  'ชลบุรี',
  'ชัยนาท',
  'ชัยภูมิ',
  'ชุมพร',
  'เชียงราย',
  'เชียงใหม่',
  'ตรัง',
  'ตราด',
  'ตาก',
  'นครนายก',
  'นครปฐม',
  'นครพนม',
  'นครราชสีมา',
  'นครศรีธรรมราช',
  'นครสวรรค์',
  'นนทบุรี',
  'นราธิวาส',
  'น่าน',
  'บึงกาฬ',
  'บุรีรัมย์',
  'ปทุมธานี',
  'ประจวบคีรีขันธ์',
  'ปราจีนบุรี',
  'ปัตตานี',
  'พระนครศรีอยุธยา',
  'พะเยา',
  'พังงา',
  'พัทลุง',
  'พิจิตร',
  'พิษณุโลก',
  'เพชรบุรี',
  'เพชรบูรณ์',
  'แพร่',
  'ภูเก็ต',
  'มหาสารคาม',
  'มุกดาหาร',
  'แม่ฮ่องสอน',
  'ยโสธร',
  'ยะลา',
  'ร้อยเอ็ด',
  'ระนอง',
  'ระยอง',
  'ราชบุรี',
  'ลพบุรี',
  'ลำปาง',
  'ลำพูน',
  'เลย',
  'ศรีสะเกษ',
  'สกลนคร',
  'สงขลา',
  'สตูล',
  'สมุทรปราการ',
  'สมุทรสงคราม',
  'สมุทรสาคร',
  'สระแก้ว',
  'สระบุรี',
  'สิงห์บุรี',
  'สุโขทัย',
  'สุพรรณบุรี',
  'สุราษฎร์ธานี',
  'สุรินทร์',
  'หนองคาย',
  'หนองบัวลำภู',
  'อ่างทอง',
  'อำนาจเจริญ',
  'อุดรธานี',
  'อุตรดิตถ์',
  'อุทัยธานี',
  'อุบลราชธานี',
];

/** Other names people type for a province. */
export const PROVINCE_ALIASES: Readonly<Record<string, readonly string[]>> = {
  กรุงเทพมหานคร: ['กทม', 'bangkok', 'bkk'],
  นครราชสีมา: ['โคราช'],
  พระนครศรีอยุธยา: ['อยุธยา'],
};

const PROVINCE_PREFIX = /^(จังหวัด|จ\.)\s*/u;

/**
 * What a typed province is compared by: the words "จังหวัด" or "จ." in front
 * dropped, every white space and full stop removed, lower case.
 */
export function provinceKey(text: string): string {
  return text.trim().replace(PROVINCE_PREFIX, '').replace(/[\s.]/gu, '').toLowerCase();
}

interface ProvinceKeys {
  name: string;
  key: string;
  aliases: string[];
}

const KEYS: readonly ProvinceKeys[] = THAI_PROVINCES.map((name) => ({
  name,
  key: provinceKey(name),
  aliases: (PROVINCE_ALIASES[name] ?? []).map(provinceKey),
}));

/** The province a text names, by its own name or an alias; null when none. */
export function resolveProvince(text: string): string | null {
  const key = provinceKey(text);
  if (key === '') return null;
  const own = KEYS.find((p) => p.key === key);
  if (own) return own.name;
  const aliased = KEYS.find((p) => p.aliases.includes(key));
  return aliased ? aliased.name : null;
}

/** Provinces that start with the text first, then those that contain it, each in list order. */
export function provinceSuggestions(text: string): string[] {
  const key = provinceKey(text);
  if (key === '') return [...THAI_PROVINCES];
  const names = (p: ProvinceKeys) => [p.key, ...p.aliases];
  const starting = KEYS.filter((p) => names(p).some((n) => n.startsWith(key)));
  const containing = KEYS.filter(
    (p) => !starting.includes(p) && names(p).some((n) => n.includes(key)),
  );
  return [...starting, ...containing].map((p) => p.name);
}
