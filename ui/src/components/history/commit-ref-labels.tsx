import { type ReactNode, useLayoutEffect, useRef, useState } from 'react'
import { Badge } from '@/components/ui/badge'
import { isolateDirection } from '@/components/ui/isolated-name'
import { mergeClasses } from '@/lib/merge-classes'
import { visibleName } from '@/lib/visible-name'

// No message cell is wider than this (a window across an 8K screen). Labels are drawn only while
// they could still fit, so a commit that thousands of refs point at costs a bounded number of them.
const WIDEST_CELL_PX = 7680
// The least a label takes: its padding, border and the gap after it, and its text at the narrowest
// a glyph of its font can be.
const LABEL_FRAME_PX = 20
const NARROWEST_GLYPH_PX = 2

/** The share of the message cell the labels may take; the subject keeps the rest. */
export const LABEL_SHARE = 0.5
/** The gap between two labels (gap-1.5). */
const LABEL_GAP_PX = 6

/** The leading refs whose labels could show in the widest message cell; the rest are cut off anyway. */
export function refsThatCanShow(refs: readonly string[]): readonly string[] {
  let width = 0
  for (let i = 0; i < refs.length; i++) {
    width += LABEL_FRAME_PX + NARROWEST_GLYPH_PX * refs[i].length
    if (width > WIDEST_CELL_PX) return refs.slice(0, i + 1)
  }
  return refs
}

/**
 * How many leading labels of the given widths fit in `room` px, beside a "+N" label of `moreWidth`
 * for those left out (none when all fit). At least one: it is then cut to the room.
 */
export function labelsThatFit(widths: readonly number[], moreWidth: number, room: number): number {
  let used = -LABEL_GAP_PX
  let fitting = 1
  for (let count = 1; count <= widths.length; count++) {
    used += LABEL_GAP_PX + widths[count - 1]
    if (used > room) break
    const needed = count === widths.length ? used : used + LABEL_GAP_PX + moreWidth
    if (needed <= room) fitting = count
  }
  return fitting
}

interface Measured {
  refs: readonly string[]
  widths: number[]
  moreWidth: number
}

interface CommitRefLabelsProps {
  refs: readonly string[]
  /** The px the labels may take; every label that could show is drawn when absent. */
  room?: number
}

/**
 * The ref labels of a commit row, as received. Within `room` they give way before the subject:
 * as many as fit, then "+N" with the others in its title. Their widths are read once per list
 * of refs, with every label drawn, before the screen shows them.
 */
export function CommitRefLabels({ refs, room }: CommitRefLabelsProps) {
  const candidates = refsThatCanShow(refs)
  const holder = useRef<HTMLSpanElement>(null)
  const [measured, setMeasured] = useState<Measured | null>(null)
  const known = measured?.refs === refs ? measured : null
  const measuring = room !== undefined && known === null

  useLayoutEffect(() => {
    if (!measuring || !holder.current) return
    const labels = [...holder.current.children] as HTMLElement[]
    const more = labels.pop()!
    setMeasured({ refs, widths: labels.map((l) => l.offsetWidth), moreWidth: more.offsetWidth })
  }, [measuring, refs])

  if (refs.length === 0) return null
  const shown =
    room === undefined || known === null
      ? candidates.length
      : labelsThatFit(known.widths, known.moreWidth, room)
  const left = refs.slice(shown)
  return (
    <span
      ref={holder}
      data-slot="ref-labels"
      className="flex max-w-full min-w-0 shrink-0 items-center gap-1.5 overflow-hidden"
      style={{ maxWidth: room }}
    >
      {candidates.slice(0, shown).map((ref) => (
        <RefLabel key={ref} cut={shown === 1}>
          {visibleName(ref)}
        </RefLabel>
      ))}
      {room !== undefined && (measuring || left.length > 0) && (
        <RefLabel cut={false} title={left.map(visibleName).join(', ')}>
          +{measuring ? refs.length : left.length}
        </RefLabel>
      )}
    </span>
  )
}

function RefLabel({
  cut,
  title,
  children,
}: {
  cut: boolean
  title?: string
  children: ReactNode
}) {
  return (
    <Badge
      variant="outline"
      title={title}
      className={mergeClasses(
        'bg-background px-1.5 py-0 text-[10px]',
        cut ? 'min-w-0 shrink justify-start' : 'shrink-0',
      )}
      style={isolateDirection}
    >
      <span className="overflow-hidden text-ellipsis">{children}</span>
    </Badge>
  )
}
