import { type Range, useVirtualizer } from '@tanstack/react-virtual'

// Rows kept beyond each end of the viewport. Scrolling draws the new rows before the frame shows, so
// more would only add rows to make at each jump and at each appended page.
const OVERSCAN_ROWS = 5

interface FixedHeightRowsOptions {
  count: number
  /** The element that scrolls; no rows until it exists. */
  scrollElement: HTMLElement | null
  rowHeight: number
  rangeExtractor?: (range: Range) => number[]
}

/**
 * A virtual list whose rows all have one height, so they are placed by index and never measured:
 * only the rows near the visible part exist in the document, and the height is that of every row.
 */
export function useFixedHeightRows({
  count,
  scrollElement,
  rowHeight,
  rangeExtractor,
}: FixedHeightRowsOptions) {
  return useVirtualizer({
    count,
    getScrollElement: () => scrollElement,
    estimateSize: () => rowHeight,
    overscan: OVERSCAN_ROWS,
    rangeExtractor,
  })
}
