import { useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Checkbox } from '@/components/ui/checkbox'
import { Input } from '@/components/ui/input'
import { Label } from '@/components/ui/label'
import { errorCode } from '@/lib/error-code'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { replyWarning } from '@/lib/reply-warning'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import { isolatedName } from '@/lib/visible-name'
import { createWorktreeRequest, type CreateWorktreeFields } from './create-worktree-request'
import { WorktreeDialogFrame } from './worktree-dialog-frame'

interface CreateWorktreeDialogProps {
  repository: RepositoryInfo
  open: boolean
  onOpenChange: (open: boolean) => void
  /** Called once the worktree exists, also when its post-create hook then failed. */
  onCreated: () => void
}

const emptyFields: CreateWorktreeFields = { branch: '', base: '', newBranch: true }

export function CreateWorktreeDialog({
  repository,
  open,
  onOpenChange,
  onCreated,
}: CreateWorktreeDialogProps) {
  const { t } = useTranslation()
  const [fields, setFields] = useState(emptyFields)
  const [creating, setCreating] = useState(false)
  const update = (change: Partial<CreateWorktreeFields>) =>
    setFields((current) => ({ ...current, ...change }))

  const create = async () => {
    const request = createWorktreeRequest(repository.path, fields)
    if ('refusal' in request) {
      showToast.error(t(request.refusal))
      return
    }
    setCreating(true)
    try {
      const created = await invoke('create_worktree', { ...request.args })
      const warning = replyWarning(created)
      if (warning === undefined) showToast.success(t('worktree.created_success'))
      else showToast.warning(t('worktree.created_with_warning', { error: isolatedName(warning) }))
      setFields(emptyFields)
      onOpenChange(false)
      onCreated()
    } catch (error) {
      showToast.error(t('worktree.create_failed', { error: shownError(error) }))
      // The hook runs after git made the worktree: list it although the hook failed.
      if (errorCode(error) === 'HookScriptFailed') onCreated()
    } finally {
      setCreating(false)
    }
  }

  return (
    <WorktreeDialogFrame
      open={open}
      onOpenChange={onOpenChange}
      className="sm:max-w-[425px]"
      title={t('worktree.add_dialog_title')}
      description={t('worktree.add_dialog_desc')}
      actionLabel={t('worktree.create')}
      busyLabel={t('worktree.creating')}
      busy={creating}
      onAction={() => void create()}
    >
      <div className="grid gap-4">
        <div className="grid gap-2">
          <Label htmlFor="branch">{t('worktree.branch_name')}</Label>
          <Input
            id="branch"
            value={fields.branch}
            placeholder={t('worktree.branch_name_placeholder')}
            onChange={(event) => update({ branch: event.target.value })}
          />
        </div>
        <div className="flex items-center gap-2">
          <Checkbox
            id="new-branch"
            checked={fields.newBranch}
            onCheckedChange={(checked) => update({ newBranch: checked === true })}
          />
          <Label htmlFor="new-branch" className="font-normal">
            {t('worktree.new_branch')}
          </Label>
        </div>
        {fields.newBranch && (
          <div className="grid gap-2">
            <Label htmlFor="base">{t('worktree.base_branch')}</Label>
            <Input
              id="base"
              value={fields.base}
              placeholder={t('worktree.base_branch_placeholder')}
              onChange={(event) => update({ base: event.target.value })}
            />
          </div>
        )}
      </div>
    </WorktreeDialogFrame>
  )
}
