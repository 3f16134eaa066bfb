import { FolderTreeIcon, GitBranchIcon, type LucideIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'
import { mergeClasses } from '@/lib/merge-classes'

export type RepositoryViewMode = 'history' | 'worktree'

const MODES: { mode: RepositoryViewMode; icon: LucideIcon; labelKey: string }[] = [
  { mode: 'history', icon: GitBranchIcon, labelKey: 'main.branches' },
  { mode: 'worktree', icon: FolderTreeIcon, labelKey: 'main.worktrees' },
]

interface ModeSwitchProps {
  mode: RepositoryViewMode
  onModeChange: (mode: RepositoryViewMode) => void
}

/** The two tabs that choose what the repository view's body shows. */
export function ModeSwitch({ mode: currentMode, onModeChange }: ModeSwitchProps) {
  const { t } = useTranslation()
  return (
    <div
      role="tablist"
      aria-label="Repository View Mode"
      className="bg-muted border-border/50 flex h-8 items-center gap-0.5 rounded-lg border p-0.5"
    >
      {MODES.map(({ mode, icon: Icon, labelKey }) => {
        const selected = mode === currentMode
        return (
          <Tooltip key={mode}>
            <TooltipTrigger asChild>
              <button
                type="button"
                role="tab"
                aria-selected={selected}
                aria-label={t(labelKey)}
                onClick={() => onModeChange(mode)}
                className={mergeClasses(
                  'focus-visible:ring-ring/50 flex h-7 items-center justify-center rounded-md px-2.5 transition-colors outline-none focus-visible:ring-[3px]',
                  selected
                    ? 'bg-primary text-primary-foreground shadow-sm'
                    : 'text-muted-foreground hover:bg-background/40 hover:text-foreground',
                )}
              >
                <Icon className="size-4" />
              </button>
            </TooltipTrigger>
            <TooltipContent>{t(labelKey)}</TooltipContent>
          </Tooltip>
        )
      })}
    </div>
  )
}
