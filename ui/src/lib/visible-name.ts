// Invisible format characters (Unicode category Cf): direction controls, zero-width characters,
// tags. A flag written as a black flag, tags and a cancel tag is found whole, to be kept.
const FLAG_OR_FORMAT_CHARACTER = /(\u{1F3F4}[\u{E0020}-\u{E007E}]+\u{E007F})|\p{Cf}/gu
const FIRST_STRONG_ISOLATE = '\u2068'
const POP_DIRECTIONAL_ISOLATE = '\u2069'

// A zero-width joiner inside an emoji sequence: an emoji (with its variation selector or
// skin tone) joined to the next one, as in a family or a rainbow flag.
const EMOJI_JOINER =
  /(?<=\p{Extended_Pictographic}[\uFE0F\p{Emoji_Modifier}]?)\u200D(?=\p{Extended_Pictographic})/uy

// Scripts whose letters take a zero-width joiner or non-joiner to choose their shaping: the
// joining scripts and the Indic ones with their conjuncts.
const JOINING_SCRIPTS = [
  'Arabic',
  'Syriac',
  'Nko',
  'Mongolian',
  'Mandaic',
  'Manichaean',
  'Psalter_Pahlavi',
  'Phags_Pa',
  'Adlam',
  'Devanagari',
  'Bengali',
  'Gurmukhi',
  'Gujarati',
  'Oriya',
  'Tamil',
  'Telugu',
  'Kannada',
  'Malayalam',
  'Sinhala',
  'Myanmar',
  'Khmer',
  'Tai_Tham',
  'Balinese',
  'Javanese',
  'Sundanese',
  'Brahmi',
  'Kaithi',
  'Sharada',
  'Takri',
  'Grantha',
  'Tirhuta',
  'Newa',
]

// A joiner or non-joiner between two characters of one such script (its letters, signs and marks).
const SCRIPT_JOINER = new RegExp(
  JOINING_SCRIPTS.map((script) => `(?<=\\p{scx=${script}})[\\u200C\\u200D](?=\\p{scx=${script}})`).join('|'),
  'uy',
)

function joinsWhereItStands(name: string, offset: number): boolean {
  return [EMOJI_JOINER, SCRIPT_JOINER].some((joiner) => {
    joiner.lastIndex = offset
    return joiner.test(name)
  })
}

const mark = (character: string) =>
  `<U+${character.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}>`

/**
 * A name as it is shown where the user decides on it: each invisible format character becomes a
 * visible mark such as `<U+202E>`, so that a name cannot pass for another one. The joiners that
 * an emoji sequence or a script's letters need, and a flag's tags, are kept: there they are part of
 * what the name says, and removing them would show another name.
 */
export function visibleName(name: string): string {
  return name.replace(FLAG_OR_FORMAT_CHARACTER, (found: string, flag: string | undefined, offset: number) =>
    flag !== undefined || joinsWhereItStands(name, offset) ? found : mark(found),
  )
}

/**
 * The visible name for plain text (a translated sentence), isolated so that its direction cannot
 * reorder the text around it. Where markup is possible, `IsolatedName` does the same.
 */
export function isolatedName(name: string): string {
  return FIRST_STRONG_ISOLATE + visibleName(name) + POP_DIRECTIONAL_ISOLATE
}
