import { useEffect, useMemo, useState, type ReactNode } from 'react'
import { ThemeContext, type Theme } from './theme-context'

const DARK_QUERY = '(prefers-color-scheme: dark)'

interface ThemeProviderProps {
  children: ReactNode
  defaultTheme?: Theme
  storageKey?: string
}

function applyEffectiveTheme(theme: Theme) {
  const effective =
    theme === 'system' ? (window.matchMedia(DARK_QUERY).matches ? 'dark' : 'light') : theme
  const root = window.document.documentElement
  root.classList.remove('light', 'dark')
  root.classList.add(effective)
}

export function ThemeProvider({
  children,
  defaultTheme = 'system',
  storageKey = 'vite-ui-theme',
}: ThemeProviderProps) {
  const [theme, setThemeState] = useState<Theme>(
    () => (localStorage.getItem(storageKey) as Theme | null) || defaultTheme,
  )

  useEffect(() => {
    applyEffectiveTheme(theme)
    if (theme !== 'system') return
    const query = window.matchMedia(DARK_QUERY)
    const follow = () => applyEffectiveTheme('system')
    query.addEventListener('change', follow)
    return () => query.removeEventListener('change', follow)
  }, [theme])

  const state = useMemo(
    () => ({
      theme,
      setTheme: (next: Theme) => {
        localStorage.setItem(storageKey, next)
        setThemeState(next)
      },
    }),
    [theme, storageKey],
  )

  return <ThemeContext.Provider value={state}>{children}</ThemeContext.Provider>
}
