import type { ReactNode } from 'react'

/** The small rounded count at the right of a section header or a folder row. */
export function CountPill({ children }: { children: ReactNode }) {
  return (
    <span className="bg-muted text-ink-muted shrink-0 rounded-full px-1.5 py-px text-[10px] font-semibold tabular-nums">
      {children}
    </span>
  )
}
