import { FolderOpenIcon, TerminalIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import type { RepositoryInfo } from '@/lib/repository-info'
import { BranchChip } from './branch-chip'
import { HeaderButton } from './header-button'
import { ModeSwitch, type RepositoryViewMode } from './mode-switch'
import { RemoteActionButtons } from './remote-action-buttons'
import type { OpenTarget, RemoteAction } from './use-repository-header'

interface RepositoryHeaderProps {
  repository: RepositoryInfo
  currentBranch: BranchInfo | null
  mode: RepositoryViewMode
  onModeChange: (mode: RepositoryViewMode) => void
  busy: boolean
  onRemoteAction: (action: RemoteAction) => void
  onOpen: (target: OpenTarget) => void
}

export function RepositoryHeader({
  repository,
  currentBranch,
  mode,
  onModeChange,
  busy,
  onRemoteAction,
  onOpen,
}: RepositoryHeaderProps) {
  const { t } = useTranslation()
  return (
    <header className="bg-muted/10 flex shrink-0 items-center justify-between gap-3 border-b px-4 py-2">
      <div className="flex min-w-0 flex-1 items-center gap-3 overflow-hidden">
        <h1 className="shrink-0 text-lg font-semibold">{repository.name}</h1>
        {/* Grown from nothing into the room the chip leaves: the path is cut before the branch name. */}
        <span className="text-muted-foreground hidden max-w-max min-w-0 flex-[1_1_0] truncate text-xs lg:inline">
          {repository.path}
        </span>
        {currentBranch && <BranchChip branch={currentBranch} />}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <HeaderButton label={t('main.open_in_finder')} size="icon-sm" onClick={() => onOpen('file_manager')}>
          <FolderOpenIcon />
        </HeaderButton>
        <HeaderButton label={t('main.open_in_terminal')} size="icon-sm" onClick={() => onOpen('terminal')}>
          <TerminalIcon />
        </HeaderButton>
        {mode === 'history' && (
          <RemoteActionButtons currentBranch={currentBranch} busy={busy} onRun={onRemoteAction} />
        )}
        <ModeSwitch mode={mode} onModeChange={onModeChange} />
      </div>
    </header>
  )
}
