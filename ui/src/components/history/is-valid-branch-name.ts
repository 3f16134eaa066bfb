// White space as the page's rule counts it: the C0 blanks, the space, and the Unicode spaces.
const WHITE_SPACE =
  /[\u0009-\u000d\u0020\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]/
const REFUSED_CHARACTERS = /[~^:?*[\\\]]/

/**
 * The page's branch-name rule, checked before a dialog asks the native side (which checks again
 * with its own rule). Callers pass the name with surrounding white space removed.
 */
export function isValidBranchName(name: string): boolean {
  return (
    name !== '' &&
    !name.startsWith('-') &&
    !WHITE_SPACE.test(name) &&
    !REFUSED_CHARACTERS.test(name) &&
    !name.includes('..') &&
    !name.endsWith('.') &&
    !name.endsWith('.lock')
  )
}
