import { Badge } from '@/components/ui/badge'
import { isolateDirection } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'

// No message cell is wider than this (a window across an 8K screen). Labels are drawn only while
// they could still fit, so a commit that thousands of refs point at costs a bounded number of them.
const WIDEST_CELL_PX = 7680
// The least a label takes: its padding, border and the gap after it, and its text at the narrowest
// a glyph of its font can be.
const LABEL_FRAME_PX = 20
const NARROWEST_GLYPH_PX = 2

/** The leading refs whose labels could show in the widest message cell; the rest are cut off anyway. */
export function refsThatCanShow(refs: readonly string[]): readonly string[] {
  let width = 0
  for (let i = 0; i < refs.length; i++) {
    width += LABEL_FRAME_PX + NARROWEST_GLYPH_PX * refs[i].length
    if (width > WIDEST_CELL_PX) return refs.slice(0, i + 1)
  }
  return refs
}

/** The ref labels of a commit row, as received and never shrinking; the cell cuts off what does not fit. */
export function CommitRefLabels({ refs }: { refs: readonly string[] }) {
  return refsThatCanShow(refs).map((ref) => (
    <Badge
      key={ref}
      variant="outline"
      className="bg-background shrink-0 px-1.5 py-0 text-[10px]"
      style={isolateDirection}
    >
      {visibleName(ref)}
    </Badge>
  ))
}
