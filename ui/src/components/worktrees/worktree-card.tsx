import { Code, FolderOpen, GitBranch, Layers, Terminal, Trash } from 'lucide-react'
import { useRef, useState, type ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import { AheadBehindBadges } from '@/components/repository/ahead-behind-badges'
import { Badge } from '@/components/ui/badge'
import { Button } from '@/components/ui/button'
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from '@/components/ui/card'
import type { WorktreeInfo } from '@/lib/worktree-info'
import { worktreeFolderName } from './worktree-folder-name'
import { IsolatedName, isolateDirection } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'

export type OpenCommand = 'open_in_editor' | 'open_in_terminal' | 'open_in_file_manager'

interface WorktreeCardProps {
  worktree: WorktreeInfo
  removable: boolean
  kelpoInstalled: boolean
  kelpoOpening: boolean
  onOpen: (command: OpenCommand) => void
  onOpenInKelpo: () => void
  onRemove: () => Promise<void>
}

export function WorktreeCard({
  worktree,
  removable,
  kelpoInstalled,
  kelpoOpening,
  onOpen,
  onOpenInKelpo,
  onRemove,
}: WorktreeCardProps) {
  const { t } = useTranslation()
  const { removing, remove } = useOneRemovalAtATime(onRemove)

  return (
    <Card className="gap-0 overflow-hidden py-0 transition-shadow hover:shadow-md">
      <CardHeader className="bg-muted/20 p-4 pb-2">
        <div className="flex min-w-0 items-center justify-between gap-2">
          <CardTitle className="flex min-w-0 items-center gap-2 text-base">
            <GitBranch className="text-primary size-4 shrink-0" />
            <IsolatedName name={worktree.branch || 'HEAD'} className="truncate" />
          </CardTitle>
          <div className="flex shrink-0 items-center gap-1">
            <AheadBehindBadges ahead={worktree.ahead} behind={worktree.behind} />
            {worktree.is_dirty && (
              <Badge variant="destructive" className="text-[10px]">
                {t('worktree.dirty')}
              </Badge>
            )}
            {worktree.status_unreadable && (
              <Badge
                variant="outline"
                className="text-[10px]"
                title={t('worktree.status_unknown_desc')}
              >
                {t('worktree.status_unknown')}
              </Badge>
            )}
          </div>
        </div>
        <div
          className="text-muted-foreground truncate font-mono text-xs"
          title={visibleName(worktree.path)}
          style={isolateDirection}
        >
          {visibleName(worktreeFolderName(worktree.path))}
        </div>
      </CardHeader>
      <CardContent className="flex flex-1 items-center px-4 py-3">
        <p
          className="text-muted-foreground line-clamp-2 text-sm break-words"
          title={worktree.head_message}
        >
          {worktree.head_message ||
            t(worktree.status_unreadable ? 'worktree.status_unknown_desc' : 'worktree.no_commits')}
        </p>
      </CardContent>
      <CardFooter className="bg-muted/10 justify-between border-t p-3">
        <div className="flex items-center gap-1">
          <OpenButton title={t('worktree.open_vscode')} onClick={() => onOpen('open_in_editor')}>
            <Code />
          </OpenButton>
          <OpenButton
            title={t('worktree.open_terminal')}
            onClick={() => onOpen('open_in_terminal')}
          >
            <Terminal />
          </OpenButton>
          <OpenButton
            title={t('worktree.open_finder')}
            onClick={() => onOpen('open_in_file_manager')}
          >
            <FolderOpen />
          </OpenButton>
          {kelpoInstalled && (
            <OpenButton
              title={t('worktree.open_kelpo')}
              disabled={kelpoOpening}
              onClick={onOpenInKelpo}
            >
              <Layers />
            </OpenButton>
          )}
        </div>
        {removable && (
          <Button
            variant="ghost"
            size="icon"
            className="text-destructive hover:bg-destructive/10 hover:text-destructive size-8"
            title={t('worktree.remove_worktree')}
            aria-label={t('worktree.remove_worktree')}
            aria-busy={removing}
            onClick={remove}
          >
            <Trash />
          </Button>
        )}
      </CardFooter>
    </Card>
  )
}

function OpenButton({
  title,
  disabled,
  onClick,
  children,
}: {
  title: string
  disabled?: boolean
  onClick: () => void
  children: ReactNode
}) {
  return (
    <Button
      variant="ghost"
      size="icon"
      className="text-muted-foreground hover:text-foreground size-8"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </Button>
  )
}

// A second press while this card's removal runs starts nothing: it would only reach git after
// the first had removed the folder and fail.
function useOneRemovalAtATime(onRemove: () => Promise<void>) {
  const running = useRef(false)
  const [removing, setRemoving] = useState(false)
  const remove = async () => {
    if (running.current) return
    running.current = true
    setRemoving(true)
    try {
      await onRemove()
    } finally {
      running.current = false
      setRemoving(false)
    }
  }
  return { removing, remove }
}
