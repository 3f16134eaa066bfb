import { fireEvent } from '@testing-library/react'
import { vi } from 'vitest'

const isViewport = (element: Element) =>
  element instanceof HTMLElement && element.dataset.slot === 'scroll-area-viewport'

/**
 * jsdom lays nothing out: gives every scroll-area viewport a client height (the virtual list
 * measures it to know how many rows to draw).
 */
export function giveViewportsHeight(clientHeight = 600) {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
    this: HTMLElement,
  ) {
    return isViewport(this) ? clientHeight : 0
  })
}

/** Scrolls a viewport as a person would: its scroll height and position, then the event. */
export function scrollViewport(viewport: HTMLElement, scrollTop: number, scrollHeight: number) {
  Object.defineProperty(viewport, 'scrollHeight', { configurable: true, value: scrollHeight })
  viewport.scrollTop = scrollTop
  fireEvent.scroll(viewport)
}
