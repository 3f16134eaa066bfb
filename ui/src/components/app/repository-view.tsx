import { FolderTree, GitBranch } from 'lucide-react'
import { useState } from 'react'
import { useTranslation } from 'react-i18next'
import { WorktreeManager } from '@/components/worktrees/worktree-manager'
import type { RepositoryInfo } from '@/lib/repository-info'
import { mergeClasses } from '@/lib/merge-classes'

type RepositoryViewMode = 'history' | 'worktree'

const modes = [
  { mode: 'history', Icon: GitBranch, labelKey: 'main.branches' },
  { mode: 'worktree', Icon: FolderTree, labelKey: 'main.worktrees' },
] as const

/** Names the selected repository; its second mode shows the worktrees (the history comes later). */
export function RepositoryView({ repository }: { repository: RepositoryInfo }) {
  const { t } = useTranslation()
  const [mode, setMode] = useState<RepositoryViewMode>('history')
  return (
    <div className="flex h-full min-w-0 flex-1 flex-col">
      <div className="bg-muted/10 flex shrink-0 items-center gap-3 border-b px-4 py-2">
        <h1 className="shrink-0 text-lg font-semibold">{repository.name}</h1>
        <span className="text-muted-foreground min-w-0 flex-1 truncate text-xs">
          {repository.path}
        </span>
        <div
          role="tablist"
          aria-label="Repository View Mode"
          className="bg-muted border-border/50 flex h-8 shrink-0 items-center gap-0.5 rounded-lg border p-0.5"
        >
          {modes.map(({ mode: tabMode, Icon, labelKey }) => (
            <button
              key={tabMode}
              type="button"
              role="tab"
              aria-selected={tabMode === mode}
              aria-label={t(labelKey)}
              title={t(labelKey)}
              onClick={() => setMode(tabMode)}
              className={mergeClasses(
                'flex h-7 items-center rounded-md px-2.5',
                tabMode === mode
                  ? 'bg-primary text-primary-foreground shadow-sm'
                  : 'text-muted-foreground hover:bg-background/40 hover:text-foreground',
              )}
            >
              <Icon className="size-4" />
            </button>
          ))}
        </div>
      </div>
      <div className="min-h-0 flex-1">
        {mode === 'worktree' && <WorktreeManager repository={repository} />}
      </div>
    </div>
  )
}
