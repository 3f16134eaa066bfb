import { useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from '@/components/ui/alert-dialog'
import { IsolatedName } from '@/components/ui/isolated-name'
import type { WorktreeInfo } from '@/lib/worktree-info'

/**
 * The question before a dirty worktree is removed by force. `ask` opens it and resolves with
 * the answer; every way of closing other than the destructive button answers no.
 */
export function useForceRemovalQuestion() {
  const [asked, setAsked] = useState<WorktreeInfo | null>(null)
  const answer = useRef<(force: boolean) => void>(() => {})

  const ask = (worktree: WorktreeInfo) =>
    new Promise<boolean>((resolve) => {
      answer.current(false)
      answer.current = resolve
      setAsked(worktree)
    })
  const answerWith = (force: boolean) => {
    answer.current(force)
    answer.current = () => {}
    setAsked(null)
  }

  const dialog = <ForceRemovalDialog worktree={asked} onAnswer={answerWith} />
  return { ask, dialog }
}

function ForceRemovalDialog({
  worktree,
  onAnswer,
}: {
  worktree: WorktreeInfo | null
  onAnswer: (force: boolean) => void
}) {
  const { t } = useTranslation()
  return (
    <AlertDialog open={worktree !== null} onOpenChange={(open) => !open && onAnswer(false)}>
      {worktree && (
        <AlertDialogContent className="sm:max-w-[500px]">
          <AlertDialogHeader>
            <AlertDialogTitle>{t('worktree.remove_worktree')}</AlertDialogTitle>
            <AlertDialogDescription className="text-foreground">
              {t('worktree.dirty_confirm')}
            </AlertDialogDescription>
          </AlertDialogHeader>
          <div className="bg-muted/40 min-w-0 rounded-md border p-3 text-sm">
            <IsolatedName
              name={worktree.branch || 'HEAD'}
              className="block truncate font-semibold"
            />
            <IsolatedName
              name={worktree.path}
              className="text-muted-foreground block font-mono text-xs break-all"
            />
          </div>
          <p className="text-destructive text-sm">{t('worktree.dirty_confirm_loss')}</p>
          <AlertDialogFooter>
            <AlertDialogCancel>{t('worktree.cancel')}</AlertDialogCancel>
            <AlertDialogAction onClick={() => onAnswer(true)}>
              {t('worktree.force_remove')}
            </AlertDialogAction>
          </AlertDialogFooter>
        </AlertDialogContent>
      )}
    </AlertDialog>
  )
}
