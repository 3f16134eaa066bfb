import { FilePenIcon, FilePlusIcon, LoaderCircleIcon, TriangleAlertIcon } from 'lucide-react'
import { useRef } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog'
import { IsolatedName } from '@/components/ui/isolated-name'
import type { ListedTarget } from './discard-targets'
import { focusOnOpen } from './focus-on-open'

interface DiscardConfirmDialogProps {
  open: boolean
  onOpenChange: (open: boolean) => void
  targets: ListedTarget[]
  onConfirm: () => void
  isDiscarding: boolean
}

/** Lists every file about to be discarded; cannot be closed while the discard runs. */
export function DiscardConfirmDialog({
  open,
  onOpenChange,
  targets,
  onConfirm,
  isDiscarding,
}: DiscardConfirmDialogProps) {
  const { t } = useTranslation()
  const cancelButton = useRef<HTMLButtonElement>(null)
  const untrackedCount = targets.filter((target) => target.is_untracked).length

  return (
    <Dialog open={open} onOpenChange={(next) => !isDiscarding && onOpenChange(next)}>
      <DialogContent
        className="sm:max-w-lg"
        onOpenAutoFocus={focusOnOpen(cancelButton)}
      >
        <DialogHeader>
          <DialogTitle className="text-destructive flex items-center gap-2">
            <TriangleAlertIcon className="size-5" />
            {t('repo.discard_confirm_title')}
          </DialogTitle>
          <DialogDescription className="text-sm">{t('repo.discard_confirm_desc')}</DialogDescription>
        </DialogHeader>
        <p className="text-sm">
          {t('repo.discard_files_summary', {
            trackedCount: targets.length - untrackedCount,
            untrackedCount,
          })}
        </p>
        <ul className="bg-muted/30 h-40 overflow-y-auto rounded-md border p-2 font-mono text-xs">
          {targets.map((target, index) => (
            <li key={`${index}:${target.path}`} className="flex min-w-0 items-center gap-2 py-0.5">
              {target.is_untracked ? (
                <FilePlusIcon className="size-3.5 shrink-0 text-blue-500" />
              ) : (
                <FilePenIcon className="size-3.5 shrink-0 text-amber-500" />
              )}
              {target.old_path === null ? (
                <IsolatedName name={target.path} className="truncate" />
              ) : (
                <span className="truncate">
                  <IsolatedName name={target.old_path} /> → <IsolatedName name={target.path} />
                </span>
              )}
            </li>
          ))}
        </ul>
        <DialogFooter>
          <Button
            ref={cancelButton}
            variant="outline"
            disabled={isDiscarding}
            onClick={() => onOpenChange(false)}
          >
            {t('repo.cancel')}
          </Button>
          <Button variant="destructive" disabled={isDiscarding} onClick={onConfirm}>
            {isDiscarding && <LoaderCircleIcon className="animate-spin" />}
            {isDiscarding ? t('repo.discarding') : t('repo.discard_button')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  )
}
