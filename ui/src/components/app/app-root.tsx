import { useCallback, useEffect, useState } from 'react'
import { invoke } from '@/lib/invoke'
import type { RepositoryInfo } from '@/lib/repository-info'
import { ThemeProvider } from '@/theme/theme-provider'
import { AppLayout } from './app-layout'

export function AppRoot() {
  const [requirementsMet, setRequirementsMet] = useState<boolean | null>(null)
  const [repositories, setRepositories] = useState<RepositoryInfo[]>([])
  const [selectedRepo, setSelectedRepo] = useState<RepositoryInfo | null>(null)

  const loadRepositories = useCallback(async () => {
    try {
      setRepositories(await invoke<RepositoryInfo[]>('list_repositories'))
    } catch (error) {
      console.error('Failed to load repositories:', error)
    }
  }, [])

  useEffect(() => {
    invoke<boolean>('check_requirements').then(
      (met) => {
        setRequirementsMet(met)
        if (met) void loadRepositories()
      },
      (error: unknown) => {
        console.error(error)
        setRequirementsMet(false)
      },
    )
  }, [loadRepositories])

  return (
    <ThemeProvider defaultTheme="system" storageKey="vite-ui-theme">
      <AppLayout
        requirementsMet={requirementsMet}
        repositories={repositories}
        selectedRepo={selectedRepo}
        onSelectRepo={setSelectedRepo}
        onRefresh={() => void loadRepositories()}
      />
    </ThemeProvider>
  )
}
