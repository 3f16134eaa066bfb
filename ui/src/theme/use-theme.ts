import { useContext } from 'react'
import { ThemeContext, type ThemeState } from './theme-context'

export function useTheme(): ThemeState {
  const state = useContext(ThemeContext)
  if (state === undefined) throw new Error('useTheme must be used within a ThemeProvider')
  return state
}
