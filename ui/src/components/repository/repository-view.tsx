import { useRef, useState } from 'react'
import { HistoryView } from '@/components/history/history-view'
import { WorktreeManager } from '@/components/worktrees/worktree-manager'
import type { RepositoryInfo } from '@/lib/repository-info'
import { BusyOverlay } from './busy-overlay'
import type { RepositoryViewMode } from './mode-switch'
import { RepositoryHeader } from './repository-header'
import { useInertWhileBusy } from './use-inert-while-busy'
import { useRepositoryHeader } from './use-repository-header'

/** The selected repository: its header and, by mode, the history or the worktree manager. */
export function RepositoryView({ repository }: { repository: RepositoryInfo }) {
  const [mode, setMode] = useState<RepositoryViewMode>('history')
  const header = useRepositoryHeader(repository.path, repository.name)
  const overlay = useRef<HTMLDivElement>(null)
  const focusTracking = useInertWhileBusy(header.busy, overlay)

  return (
    <div className="relative flex h-full min-w-0 flex-1 flex-col">
      {/* Covered by the busy overlay: out of reach of the keyboard too while it is shown. */}
      <div className="flex min-h-0 flex-1 flex-col" inert={header.busy} {...focusTracking}>
        <RepositoryHeader
          repository={repository}
          currentBranch={header.currentBranch}
          mode={mode}
          onModeChange={setMode}
          busy={header.busy}
          onRemoteAction={(action) => void header.runRemoteAction(action)}
          onOpen={(target) => void header.openIn(target)}
        />
        <div className="min-h-0 flex-1 overflow-hidden">
          {mode === 'history' ? (
            <HistoryView
              repository={repository}
              refreshKey={header.refreshKey}
              onBranchesLoaded={header.onBranchesLoaded}
            />
          ) : (
            <WorktreeManager repository={repository} />
          )}
        </div>
      </div>
      {header.busy && <BusyOverlay ref={overlay} />}
    </div>
  )
}
