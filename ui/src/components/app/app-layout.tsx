import { useTranslation } from 'react-i18next'
import { RepositoryView } from '@/components/repository/repository-view'
import { AppToaster } from '@/components/ui/app-toaster'
import { TooltipProvider } from '@/components/ui/tooltip'
import { UpdateDialog } from '@/components/update/update-dialog'
import { useUpdateCheck } from '@/components/update/use-update-check'
import type { RepositoryInfo } from '@/lib/repository-info'
import { RepositorySidebar } from './repository-sidebar'
import { SetupScreen } from './setup-screen'

interface AppLayoutProps {
  requirementsMet: boolean | null
  repositories: RepositoryInfo[]
  selectedRepo: RepositoryInfo | null
  onSelectRepo: (repository: RepositoryInfo) => void
  onRefresh: () => void
}

export function AppLayout({
  requirementsMet,
  repositories,
  selectedRepo,
  onSelectRepo,
  onRefresh,
}: AppLayoutProps) {
  const { t } = useTranslation()
  // The check runs whatever is shown; its dialog belongs to the main frame only.
  const { update, dismiss } = useUpdateCheck()

  if (requirementsMet === null) {
    return (
      <div className="bg-background text-foreground flex h-screen w-screen items-center justify-center">
        {t('app.loading')}
      </div>
    )
  }
  if (!requirementsMet) return <SetupScreen />

  return (
    <TooltipProvider delayDuration={0}>
      <div className="bg-background text-foreground flex h-screen w-screen overflow-hidden">
        <RepositorySidebar
          repositories={repositories}
          selectedRepoPath={selectedRepo?.path ?? null}
          onSelect={onSelectRepo}
          onRefresh={onRefresh}
        />
        {selectedRepo ? (
          <RepositoryView repository={selectedRepo} />
        ) : (
          <div className="text-muted-foreground flex flex-1 items-center justify-center">
            {t('app.select_repo')}
          </div>
        )}
        <AppToaster />
        <UpdateDialog open={update !== null} update={update} onClose={dismiss} />
      </div>
    </TooltipProvider>
  )
}
