import { clsx, type ClassValue } from 'clsx'
import { twMerge } from 'tailwind-merge'

/** Joins class names, skipping falsy ones; a later Tailwind utility wins over a conflicting earlier one. */
export function mergeClasses(...classes: ClassValue[]): string {
  return twMerge(clsx(classes))
}
