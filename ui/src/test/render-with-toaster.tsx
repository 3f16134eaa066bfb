import { render } from '@testing-library/react'
import type { ReactElement } from 'react'
import { AppToaster } from '@/components/ui/app-toaster'
import { TooltipProvider } from '@/components/ui/tooltip'
import { ThemeProvider } from '@/theme/theme-provider'
import { fakeSystemDarkMode } from './fake-media-query'

/** Renders a screen inside the frame's providers, with the toast host beside it. */
export function renderWithToaster(ui: ReactElement) {
  fakeSystemDarkMode(false)
  const frame = (content: ReactElement) => (
    <ThemeProvider>
      <TooltipProvider>
        {content}
        <AppToaster />
      </TooltipProvider>
    </ThemeProvider>
  )
  const view = render(frame(ui))
  return { ...view, rerender: (next: ReactElement) => view.rerender(frame(next)) }
}
