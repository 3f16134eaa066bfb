import { act, render, screen } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { showToast } from '@/lib/show-toast'
import { fakeSystemDarkMode } from '@/test/fake-media-query'
import { ThemeProvider } from '@/theme/theme-provider'
import { AppToaster } from './app-toaster'

describe('AppToaster', () => {
  it('shows each toast variant with its text as plain text', async () => {
    fakeSystemDarkMode(false)
    render(
      <ThemeProvider>
        <AppToaster />
      </ThemeProvider>,
    )
    act(() => {
      showToast.success('Fetch completed')
      showToast.error('Fetch failed: <b>bad</b> & worse')
      showToast.warning('Careful')
    })
    expect(await screen.findByText('Fetch completed')).toBeInTheDocument()
    expect(screen.getByText('Fetch failed: <b>bad</b> & worse')).toBeInTheDocument()
    expect(screen.getByText('Careful')).toBeInTheDocument()
    expect(document.querySelector('b')).toBeNull()
  })
})
