import {
  type ComponentProps,
  type FocusEvent,
  type PointerEvent,
  type ReactNode,
  useId,
  useRef,
  useState,
} from 'react'
import { Tooltip, TooltipContent, TooltipTrigger } from './tooltip'

type Side = ComponentProps<typeof TooltipContent>['side']

// Radix closes its other open tooltips on this event; it sends it only for tooltips it opens itself.
const TOOLTIP_OPEN_EVENT = 'tooltip.open'

/**
 * A tooltip for an element repeated in every row of a long list. Until the element is first
 * hovered or focused no tooltip exists, so a row costs no more than its own markup; the element
 * itself is never wrapped or remounted, so a focused one keeps its focus. It opens and closes as
 * a `TooltipTrigger` does: on the pointer's first move over it and on keyboard focus (not on a
 * press), closing on leaving, blur, a press, a click, Escape and a scroll around it; the pointer
 * may move onto the tooltip. The tooltip is placed at an empty anchor that `anchor` returns,
 * laid over its positioned (`relative`) parent: the element itself, or a box around it.
 */
export function useOnDemandTooltip() {
  const [open, setOpen] = useState(false)
  const [created, setCreated] = useState(false)
  const id = useId()
  const content = useRef<HTMLDivElement>(null)
  const element = useRef<HTMLElement | null>(null)
  const openedByPointer = useRef(false)
  const pointerDown = useRef(false)

  const show = () => {
    document.dispatchEvent(new CustomEvent(TOOLTIP_OPEN_EVENT))
    setCreated(true)
    setOpen(true)
  }
  const hide = () => setOpen(false)
  const isInside = (node: EventTarget | null, container: Element | null) =>
    node instanceof Node && container !== null && container.contains(node)

  const triggerProps = {
    'aria-describedby': open ? id : undefined,
    onPointerMove: (event: PointerEvent<HTMLElement>) => {
      if (event.pointerType === 'touch' || openedByPointer.current) return
      openedByPointer.current = true
      element.current = event.currentTarget
      show()
    },
    onPointerLeave: (event: PointerEvent<HTMLElement>) => {
      openedByPointer.current = false
      if (!isInside(event.relatedTarget, content.current)) hide()
    },
    onPointerDown: () => {
      hide()
      pointerDown.current = true
      document.addEventListener('pointerup', () => (pointerDown.current = false), { once: true })
    },
    onFocus: (event: FocusEvent<HTMLElement>) => {
      element.current = event.currentTarget
      if (!pointerDown.current) show()
    },
    onBlur: hide,
    onClick: hide,
  }

  const onContentLeave = (event: PointerEvent<HTMLDivElement>) => {
    if (!isInside(event.relatedTarget, element.current)) hide()
  }

  /** The tooltip and its anchor; nothing until it first opens. */
  const anchor = (text: ReactNode, side?: Side) =>
    created && (
      // Moving onto the tooltip is handled here: Radix's own handling needs its trigger to be hovered.
      <Tooltip open={open} onOpenChange={setOpen} disableHoverableContent>
        <TooltipTrigger asChild>
          <span aria-hidden className="pointer-events-none absolute inset-0" />
        </TooltipTrigger>
        <TooltipContent id={id} ref={content} side={side} onPointerLeave={onContentLeave}>
          {text}
        </TooltipContent>
      </Tooltip>
    )

  return { triggerProps, anchor }
}
