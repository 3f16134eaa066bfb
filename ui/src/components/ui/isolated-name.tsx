import type { CSSProperties } from 'react'
import { visibleName } from '@/lib/visible-name'

/** Keeps a name's direction from reordering the text around it; the base direction stays the page's. */
export const isolateDirection: CSSProperties = { unicodeBidi: 'isolate' }

/**
 * A name from the repository (branch, tag, ref, path, worktree), with its invisible format
 * characters shown as marks and its direction isolated from the text around it.
 */
export function IsolatedName({ name, className }: { name: string; className?: string }) {
  return (
    <span className={className} style={isolateDirection}>
      {visibleName(name)}
    </span>
  )
}
