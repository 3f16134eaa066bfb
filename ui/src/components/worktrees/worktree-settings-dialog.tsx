import { useEffect, useRef, useState, type ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import { Input } from '@/components/ui/input'
import { Label } from '@/components/ui/label'
import { Textarea } from '@/components/ui/textarea'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import { CopyChip } from './copy-chip'
import { WorktreeDialogFrame } from './worktree-dialog-frame'
import {
  configFromFields,
  fieldsFromConfig,
  type WorktreeRepoConfig,
  type WorktreeSettingsFields,
} from './worktree-repo-config'

interface WorktreeSettingsDialogProps {
  repository: RepositoryInfo
  open: boolean
  onOpenChange: (open: boolean) => void
}

const templateChips = [
  { text: '{ghq_root}', descriptionKey: 'worktree.ghq_root_desc' },
  { text: '{repo}', descriptionKey: 'worktree.repo_desc' },
  { text: '{branch}', descriptionKey: 'worktree.branch_desc' },
] as const

const hookChips = [
  { text: '$OSTREL_ROOT_PATH', descriptionKey: 'worktree.ostrel_root_path_desc' },
  { text: '$OSTREL_WORKTREE_PATH', descriptionKey: 'worktree.ostrel_worktree_path_desc' },
] as const

export function WorktreeSettingsDialog({
  repository,
  open,
  onOpenChange,
}: WorktreeSettingsDialogProps) {
  const { t } = useTranslation()
  const [fields, setFields] = useState<WorktreeSettingsFields>({ template: '', hook: '' })
  const [saving, setSaving] = useState(false)
  useStoredSettingsOnOpen(repository.path, open, setFields)

  const save = async () => {
    setSaving(true)
    try {
      await invoke('set_repo_config', {
        repoPath: repository.path,
        config: configFromFields(fields),
      })
      showToast.success(t('worktree.settings_saved'))
      onOpenChange(false)
    } catch (error) {
      showToast.error(t('worktree.settings_save_failed', { error: shownError(error) }))
    } finally {
      setSaving(false)
    }
  }

  return (
    <WorktreeDialogFrame
      open={open}
      onOpenChange={onOpenChange}
      className="sm:max-w-[500px]"
      title={t('worktree.settings_title')}
      description={t('worktree.settings_desc')}
      actionLabel={t('worktree.save')}
      busyLabel={t('worktree.saving')}
      busy={saving}
      onAction={() => void save()}
    >
      <div className="grid gap-6">
        <div className="grid gap-2">
          <Label htmlFor="template">{t('worktree.template_path')}</Label>
          <Input
            id="template"
            value={fields.template}
            placeholder="{ghq_root}/worktrees/{repo}/{branch}"
            onChange={(event) => setFields({ ...fields, template: event.target.value })}
          />
          <ChipRow caption={t('worktree.available_template_vars')}>
            {templateChips.map((chip) => (
              <CopyChip key={chip.text} text={chip.text} description={t(chip.descriptionKey)} />
            ))}
          </ChipRow>
        </div>
        <div className="grid gap-2">
          <Label htmlFor="hook">{t('worktree.post_create_hook')}</Label>
          <Textarea
            id="hook"
            rows={4}
            className="font-mono text-sm"
            value={fields.hook}
            placeholder={'npm install\nnpm run dev'}
            onChange={(event) => setFields({ ...fields, hook: event.target.value })}
          />
          <p className="text-muted-foreground text-xs">{t('worktree.post_create_hook_desc')}</p>
          <ChipRow caption={t('worktree.available_env_vars')}>
            {hookChips.map((chip) => (
              <CopyChip key={chip.text} text={chip.text} description={t(chip.descriptionKey)} />
            ))}
          </ChipRow>
        </div>
      </div>
    </WorktreeDialogFrame>
  )
}

function ChipRow({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div className="grid gap-1.5">
      <span className="text-muted-foreground text-xs">{caption}</span>
      <div className="flex flex-wrap gap-2">{children}</div>
    </div>
  )
}

// Each opening shows what is stored now, so unsaved edits of an earlier opening are dropped.
function useStoredSettingsOnOpen(
  repoPath: string,
  open: boolean,
  setFields: (fields: WorktreeSettingsFields) => void,
) {
  const { t } = useTranslation()
  const newestLoad = useRef(0)
  useEffect(() => {
    if (!open) return
    const load = ++newestLoad.current
    invoke<WorktreeRepoConfig>('get_repo_config', { repoPath }).then(
      (config) => load === newestLoad.current && setFields(fieldsFromConfig(config)),
      (error: unknown) => {
        console.error('Failed to load worktree settings:', error)
        showToast.error(t('worktree.settings_load_failed'))
      },
    )
    // Once per opening (not on a language switch, which would overwrite the edits).
  }, [open, repoPath])
}
