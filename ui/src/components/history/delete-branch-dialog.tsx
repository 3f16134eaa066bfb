import { TriangleAlertIcon } from 'lucide-react'
import { useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog'
import { Label } from '@/components/ui/label'
import type { BranchInfo } from '@/lib/branch-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import { isUnmergedRefusal } from './is-unmerged-refusal'
import { isolatedName } from '@/lib/visible-name'

interface DeleteBranchDialogProps {
  repository: RepositoryInfo
  branch: BranchInfo | null
  open: boolean
  onOpenChange: (open: boolean) => void
  onDeleted: () => void
}

/** Deletes a local branch; offers the forced deletion when git refuses an unmerged one. */
export function DeleteBranchDialog({
  repository,
  branch,
  open,
  onOpenChange,
  onDeleted,
}: DeleteBranchDialogProps) {
  const { t } = useTranslation()
  const [force, setForce] = useState(false)
  const [deleting, setDeleting] = useState(false)
  const [warningShown, setWarningShown] = useState(false)
  // Ends with every close: a deletion's result that arrives later changes no next opening.
  const opening = useRef(new ReplyGuard())

  if (!branch) return null

  // Every way of closing starts the next opening without force and without the warning.
  const close = () => {
    opening.current.invalidate()
    setForce(false)
    setWarningShown(false)
    onOpenChange(false)
  }

  const remove = async () => {
    if (branch.is_current) {
      showToast.error(t('repo.cannot_delete_current'))
      return
    }
    setDeleting(true)
    const stillOpen = opening.current.current()
    try {
      await invoke('delete_branch', {
        targetPath: repository.path,
        branchName: branch.name,
        force,
      })
      showToast.success(t('repo.branch_deleted'))
      if (stillOpen()) close()
      onDeleted()
    } catch (error) {
      if (!force && isUnmergedRefusal(error)) {
        if (stillOpen()) {
          setWarningShown(true)
          setForce(true)
        }
        showToast.warning(t('repo.force_delete_warning'))
      } else {
        showToast.error(`ブランチ削除に失敗しました: ${shownError(error)}`)
      }
    } finally {
      setDeleting(false)
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <DialogContent className="sm:max-w-[425px]">
        <DialogHeader>
          <DialogTitle className="text-destructive flex items-center gap-2">
            <TriangleAlertIcon className="size-5" />
            {t('repo.delete_branch_title')}
          </DialogTitle>
          <DialogDescription>
            {t('repo.delete_branch_desc', { name: isolatedName(branch.name) })}
          </DialogDescription>
        </DialogHeader>
        {warningShown && (
          <div className="border-destructive/50 bg-destructive/10 text-destructive flex gap-2 rounded-md border p-3 text-sm">
            <TriangleAlertIcon className="mt-0.5 size-4 shrink-0" />
            <span>{t('repo.force_delete_warning')}</span>
          </div>
        )}
        <div className="flex items-center gap-2">
          <Checkbox
            id="force-delete"
            checked={force}
            disabled={deleting}
            onCheckedChange={(checked) => setForce(checked === true)}
          />
          <Label htmlFor="force-delete">{t('repo.force_delete')}</Label>
        </div>
        <DialogFooter>
          <Button variant="outline" disabled={deleting} onClick={close}>
            {t('repo.cancel')}
          </Button>
          <Button variant="destructive" disabled={deleting} onClick={() => void remove()}>
            {deleting ? t('app.loading') : t('repo.delete')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  )
}
