import { useRef } from 'react'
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
import { Input } from '@/components/ui/input'
import { Label } from '@/components/ui/label'
import type { BranchInfo } from '@/lib/branch-info'
import type { RepositoryInfo } from '@/lib/repository-info'
import { isolatedName } from '@/lib/visible-name'
import { focusOnOpen } from './focus-on-open'
import { useCreateBranch } from './use-create-branch'

interface CreateBranchDialogProps {
  repository: RepositoryInfo
  branches: BranchInfo[]
  open: boolean
  onOpenChange: (open: boolean) => void
  onCreated: () => void
}

/** Creates a local branch from the current branch or a typed start point, and checks it out. */
export function CreateBranchDialog({
  repository,
  branches,
  open,
  onOpenChange,
  onCreated,
}: CreateBranchDialogProps) {
  const { t } = useTranslation()
  const nameInput = useRef<HTMLInputElement>(null)
  const form = useCreateBranch({ repoPath: repository.path, branches, onOpenChange, onCreated })
  const current = branches.find((branch) => branch.is_current)?.name
  const currentBranch = current ? isolatedName(current) : 'HEAD'

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        className="sm:max-w-[425px]"
        onOpenAutoFocus={focusOnOpen(nameInput)}
      >
        <DialogHeader>
          <DialogTitle>{t('repo.create_branch_title')}</DialogTitle>
          <DialogDescription>{t('repo.create_branch_desc')}</DialogDescription>
        </DialogHeader>
        <div className="grid gap-4 py-2">
          <div className="grid gap-2">
            <Label htmlFor="branch-name">{t('repo.branch_name')}</Label>
            <Input
              id="branch-name"
              ref={nameInput}
              placeholder="feature/awesome-feature"
              value={form.name}
              disabled={form.creating}
              onChange={(event) => form.setName(event.target.value)}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor="start-point">{t('repo.source_branch')}</Label>
            <Input
              id="start-point"
              placeholder={`${currentBranch} (デフォルト)`}
              value={form.startPoint}
              disabled={form.creating}
              onChange={(event) => form.setStartPoint(event.target.value)}
            />
            <p className="text-muted-foreground text-xs">
              省略時はカレントブランチ（{currentBranch}）から派生します。
            </p>
          </div>
          <div className="flex items-center gap-2">
            <Checkbox
              id="checkout-after-create"
              checked={form.checkout}
              disabled={form.creating}
              onCheckedChange={(checked) => form.setCheckout(checked === true)}
            />
            <Label htmlFor="checkout-after-create">{t('repo.switch_to_branch')}</Label>
          </div>
        </div>
        <DialogFooter>
          <Button variant="outline" disabled={form.creating} onClick={() => onOpenChange(false)}>
            {t('repo.cancel')}
          </Button>
          <Button disabled={form.creating} onClick={() => void form.create()}>
            {form.creating ? t('app.loading') : t('repo.create')}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  )
}
