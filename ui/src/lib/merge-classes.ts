import { clsx, type ClassValue } from 'clsx'
import { twMerge } from 'tailwind-merge'

const DARK = 'dark:'

/**
 * Joins class names, skipping falsy ones; a later Tailwind utility wins over a conflicting earlier
 * one. A later argument wins in the dark theme too: an earlier argument's `dark:` form of a
 * utility that it overrides goes as well (a caller's `hover:bg-destructive/10` over a kit's
 * `hover:bg-accent dark:hover:bg-accent/50`), since Tailwind would not see the two as conflicting.
 */
export function mergeClasses(...classes: ClassValue[]): string {
  const parts = classes.map((part) => clsx(part)).filter((part) => part !== '')
  const kept = parts.map((part, index) => {
    const later = parts.slice(index + 1).join(' ')
    if (later === '' || !part.includes(DARK)) return part
    return part
      .split(/\s+/)
      .filter((name) => !name.startsWith(DARK) || !overrides(later, name.slice(DARK.length)))
      .join(' ')
  })
  return twMerge(kept)
}

/** Whether the classes `later` replace the utility `name` when they follow it. */
function overrides(later: string, name: string): boolean {
  return twMerge(`${name} ${later}`).split(' ', 1)[0] !== name
}
