import { act, render, screen } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it } from 'vitest'
import { ThemeToggle } from '@/components/app/theme-toggle'
import { fakeSystemDarkMode } from '@/test/fake-media-query'
import { ThemeProvider } from './theme-provider'
import { useTheme } from './use-theme'

const html = document.documentElement

function ThemeButtons() {
  const { theme, setTheme } = useTheme()
  return (
    <>
      <output>{theme}</output>
      {(['light', 'dark', 'system'] as const).map((value) => (
        <button key={value} onClick={() => setTheme(value)}>
          {value}
        </button>
      ))}
    </>
  )
}

describe('ThemeProvider', () => {
  it('follows the system while the setting is "system", without a reload', () => {
    const system = fakeSystemDarkMode(true)
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    )
    expect(html).toHaveClass('dark')
    expect(html).not.toHaveClass('light')
    act(() => system.setDark(false))
    expect(html).toHaveClass('light')
    expect(html).not.toHaveClass('dark')
  })

  it('stores a chosen setting and then ignores the system preference', async () => {
    const system = fakeSystemDarkMode(false)
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    )
    await userEvent.click(screen.getByRole('button', { name: 'dark' }))
    expect(localStorage.getItem('vite-ui-theme')).toBe('dark')
    expect(html.className).toBe('dark')
    expect(system.listenerCount()).toBe(0)
    act(() => system.setDark(false))
    expect(html.className).toBe('dark')
  })

  it.each([
    ['a stored setting', 'light', false, 'light'],
    ['a stored setting over a dark system', 'light', true, 'light'],
    ['an empty entry as the default', '', true, 'system'],
  ])('starts from %s', (_case, stored, systemDark, expected) => {
    fakeSystemDarkMode(systemDark)
    localStorage.setItem('vite-ui-theme', stored)
    render(
      <ThemeProvider>
        <ThemeButtons />
      </ThemeProvider>,
    )
    expect(screen.getByRole('status')).toHaveTextContent(expected)
  })

  it('honours its own storage key and default', () => {
    fakeSystemDarkMode(false)
    render(
      <ThemeProvider storageKey="k" defaultTheme="dark">
        <ThemeButtons />
      </ThemeProvider>,
    )
    expect(html.className).toBe('dark')
    expect(localStorage.getItem('k')).toBeNull()
  })

  it('refuses useTheme outside a provider', () => {
    expect(() => render(<ThemeButtons />)).toThrow('useTheme must be used within a ThemeProvider')
  })
})

describe('ThemeToggle', () => {
  it('stores "light" first from "system" in a light system, then turns the page dark', async () => {
    fakeSystemDarkMode(false)
    render(
      <ThemeProvider>
        <ThemeToggle />
      </ThemeProvider>,
    )
    const toggle = screen.getByRole('button', { name: 'Toggle theme' })
    await userEvent.click(toggle)
    expect(localStorage.getItem('vite-ui-theme')).toBe('light')
    expect(html.className).toBe('light')
    await userEvent.click(toggle)
    expect(localStorage.getItem('vite-ui-theme')).toBe('dark')
    expect(html.className).toBe('dark')
  })
})
