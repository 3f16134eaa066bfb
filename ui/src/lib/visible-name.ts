// Invisible format characters (Unicode category Cf): direction controls, zero-width characters.
const FORMAT_CHARACTER = /\p{Cf}/gu
const FIRST_STRONG_ISOLATE = '\u2068'
const POP_DIRECTIONAL_ISOLATE = '\u2069'

/**
 * A name as it is shown where the user decides on it: each invisible format character becomes a
 * visible mark such as `<U+202E>`, so that a name cannot pass for another one. Other names are
 * returned as they are.
 */
export function visibleName(name: string): string {
  return name.replace(FORMAT_CHARACTER, (character) => {
    const code = character.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')
    return `<U+${code}>`
  })
}

/**
 * The visible name for plain text (a translated sentence), isolated so that its direction cannot
 * reorder the text around it. Where markup is possible, `IsolatedName` does the same.
 */
export function isolatedName(name: string): string {
  return FIRST_STRONG_ISOLATE + visibleName(name) + POP_DIRECTIONAL_ISOLATE
}
