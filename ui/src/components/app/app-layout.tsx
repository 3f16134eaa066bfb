import { Suspense } from 'react'
import { useTranslation } from 'react-i18next'
import { AppToaster } from '@/components/ui/app-toaster'
import { TooltipProvider } from '@/components/ui/tooltip'
import { useUpdateCheck } from '@/components/update/use-update-check'
import type { RepositoryInfo } from '@/lib/repository-info'
import { RepositoryView, UpdateDialog } from './later-screens'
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
          <Suspense fallback={<div className="flex-1" />}>
            <RepositoryView repository={selectedRepo} />
          </Suspense>
        ) : (
          <div className="text-muted-foreground flex flex-1 items-center justify-center">
            {t('app.select_repo')}
          </div>
        )}
        <AppToaster />
        {/* The dialog draws nothing without an offer; its code loads when one arrives. */}
        {update !== null && (
          <Suspense fallback={null}>
            <UpdateDialog open update={update} onClose={dismiss} />
          </Suspense>
        )}
      </div>
    </TooltipProvider>
  )
}
