import * as ScrollAreaPrimitive from '@radix-ui/react-scroll-area'
import type { ComponentProps, Ref, UIEventHandler } from 'react'
import { mergeClasses } from '@/lib/merge-classes'
import { ScrollBar } from './scroll-bar'

// Radix wraps the content in a `display: table` box that grows with wide content; a block box
// keeps it to the viewport's width, so long texts can be cut with an ellipsis.
const VIEWPORT_CLASSES =
  'focus-visible:ring-ring/50 size-full rounded-[inherit] transition-[color,box-shadow] outline-none focus-visible:ring-[3px] focus-visible:outline-1 [&>div]:!block'

type ScrollAreaProps = ComponentProps<typeof ScrollAreaPrimitive.Root> & {
  viewportRef?: Ref<HTMLDivElement>
  onViewportScroll?: UIEventHandler<HTMLDivElement>
}

export function ScrollArea({
  className,
  children,
  viewportRef,
  onViewportScroll,
  ...props
}: ScrollAreaProps) {
  return (
    <ScrollAreaPrimitive.Root
      data-slot="scroll-area"
      className={mergeClasses('relative', className)}
      {...props}
    >
      <ScrollAreaPrimitive.Viewport
        data-slot="scroll-area-viewport"
        ref={viewportRef}
        onScroll={onViewportScroll}
        className={VIEWPORT_CLASSES}
      >
        {children}
      </ScrollAreaPrimitive.Viewport>
      <ScrollBar />
      <ScrollAreaPrimitive.Corner />
    </ScrollAreaPrimitive.Root>
  )
}
