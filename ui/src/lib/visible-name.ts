const FIRST_STRONG_ISOLATE = '\u2068'
const POP_DIRECTIONAL_ISOLATE = '\u2069'

// Emoji joined by zero-width joiners, each with its variation selector or skin tone, as in a family
// or a rainbow flag.
const EMOJI = String.raw`\p{Extended_Pictographic}[\uFE0F\p{Emoji_Modifier}]?`
const EMOJI_SEQUENCE = String.raw`${EMOJI}(?:\u200D${EMOJI})+`

// A flag written as a black flag, tags and a cancel tag.
const TAG_FLAG = String.raw`\u{1F3F4}[\u{E0020}-\u{E007E}]+\u{E007F}`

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

// Characters of one such script (its letters, signs and marks, not its own format characters such
// as the Arabic letter mark) joined by joiners or non-joiners.
const scriptRun = (script: string) => {
  const character = String.raw`(?!\p{Cf})\p{scx=${script}}`
  return `${character}(?:[\u200C\u200D]${character})+`
}

// Invisible format characters (Unicode category Cf): direction controls, zero-width characters,
// tags. Each is marked unless it stands in one of the sequences above, which are found whole and
// forwards (the web view's engine misses emoji in a lookbehind over a property class).
const KEPT_OR_FORMAT_CHARACTER = new RegExp(
  `(${[EMOJI_SEQUENCE, TAG_FLAG, ...JOINING_SCRIPTS.map(scriptRun)].join('|')})|\\p{Cf}`,
  'gu',
)

const mark = (character: string) =>
  `<U+${character.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}>`

/**
 * A name as it is shown where the user decides on it: each invisible format character becomes a
 * visible mark such as `<U+202E>`, so that a name cannot pass for another one. The joiners that
 * an emoji sequence or a script's letters need, and a flag's tags, are kept: there they are how
 * the name is written, and a mark would show a name that is not the user's.
 */
export function visibleName(name: string): string {
  return name.replace(KEPT_OR_FORMAT_CHARACTER, (found: string, kept: string | undefined) => kept ?? mark(found))
}

/**
 * The visible name for plain text (a translated sentence), isolated so that its direction cannot
 * reorder the text around it. Where markup is possible, `IsolatedName` does the same.
 */
export function isolatedName(name: string): string {
  return FIRST_STRONG_ISOLATE + visibleName(name) + POP_DIRECTIONAL_ISOLATE
}
