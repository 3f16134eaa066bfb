import { boundedOutput } from './bounded-output'
import { isolatedName } from './visible-name'

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

/**
 * Turns any rejection value into one text, bounded as shown output is (a hook's or git's
 * output can be megabytes); never throws.
 */
export function errorMessage(error: unknown): string {
  return boundedOutput(fullErrorMessage(error))
}

/**
 * A rejection as a toast or dialog sentence quotes it: the text may quote a branch or a path, so
 * its invisible format characters are marked and its direction is kept off the sentence around it;
 * the line breaks that end program output mean nothing there.
 */
export function shownError(error: unknown): string {
  return isolatedName(errorMessage(error).trim())
}

function fullErrorMessage(error: unknown): string {
  if (error instanceof Error) return error.message
  if (isRecord(error)) {
    if (typeof error.message === 'string') return error.message
    const details = error.details
    if (isRecord(details)) {
      if (typeof details.message === 'string') return details.message
      if (typeof details.stderr === 'string' && details.stderr !== '') return details.stderr
    }
    return describeBareError(error)
  }
  return String(error)
}

// Errors that carry no text of their own (a missing tool, an existing branch, a silent hook)
// still need one short readable line after the colon of a toast.
function describeBareError(error: Record<string, unknown>): string {
  const code = typeof error.code === 'string' ? error.code : undefined
  const details = isRecord(error.details) ? error.details : undefined
  switch (code) {
    case 'GhqNotFound':
      return 'ghq was not found'
    case 'GitNotFound':
      return 'git was not found'
    case 'BranchAlreadyExists':
      return typeof details?.branch === 'string'
        ? `Branch "${details.branch}" already exists`
        : 'Branch already exists'
    case 'HookScriptFailed':
      return typeof details?.code === 'number'
        ? `Post-create hook failed with exit code ${details.code}`
        : 'Post-create hook failed'
    case undefined:
      return safeJson(error)
    default:
      return code
  }
}

function safeJson(value: unknown): string {
  try {
    return JSON.stringify(value) ?? 'Unknown error'
  } catch {
    return 'Unknown error'
  }
}
