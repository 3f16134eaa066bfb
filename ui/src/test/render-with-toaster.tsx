import { configure, render } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import type { ReactElement } from 'react'
import { toast } from 'sonner'
import { AppToaster } from '@/components/ui/app-toaster'
import { TooltipProvider } from '@/components/ui/tooltip'
import { ThemeProvider } from '@/theme/theme-provider'
import { fakeSystemDarkMode } from './fake-media-query'

// Dialogs and toasts take long to appear on a busy machine.
configure({ asyncUtilTimeout: 5000 })

/** A user who types without pausing between keys. */
export const quickUser = () => userEvent.setup({ delay: null })

/** Renders a screen inside the frame's providers, with the toast host beside it. */
export function renderWithToaster(ui: ReactElement) {
  fakeSystemDarkMode(false)
  // The toast store outlives a test; an earlier test's toasts must not show up here.
  toast.dismiss()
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
