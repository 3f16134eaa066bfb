import { CheckIcon, CopyIcon, RotateCcwIcon, TrashIcon } from 'lucide-react'
import { memo } from 'react'
import { useTranslation } from 'react-i18next'
import { Checkbox } from '@/components/ui/checkbox'
import { useOnDemandTooltip } from '@/components/ui/on-demand-tooltip'
import type { FileChange } from '@/lib/commit-detail'
import { showToast } from '@/lib/show-toast'
import { ChangedFilePath } from './changed-file-path'
import { FileStatusBadge } from './file-status-badge'
import { keepToControl, RowActionButton } from './row-action-button'
import { useCopiedMark } from './use-copied-mark'

interface ChangedFileRowProps {
  item: FileChange
  isWorkingTree: boolean
  selected: boolean
  onToggleSelect: (item: FileChange) => void
  onQuickDiscard: (item: FileChange) => void
  onDoubleClick: (item: FileChange) => void
}

/**
 * One changed file; a double click on the row opens its two sides as a diff. Drawn again only
 * when its own props change; its tooltip exists only once hovered or focused, as rows are made
 * anew while the list scrolls.
 */
export const ChangedFileRow = memo(function ChangedFileRow({
  item,
  isWorkingTree,
  selected,
  onToggleSelect,
  onQuickDiscard,
  onDoubleClick,
}: ChangedFileRowProps) {
  const { t } = useTranslation()
  const { copied, copy } = useCopiedMark()
  const { triggerProps, anchor } = useOnDemandTooltip()

  const copyPath = async () => {
    if (await copy(item.path)) showToast.success(t('repo.file_path_copied'))
    else showToast.error('クリップボードへのコピーに失敗しました')
  }

  return (
    <div
      {...triggerProps}
      data-file-path={item.path}
      onDoubleClick={() => onDoubleClick(item)}
      className="group hover:bg-accent/50 relative flex h-full cursor-default items-center gap-2 px-3 py-1"
    >
      {isWorkingTree && (
        <Checkbox
          checked={selected}
          onCheckedChange={() => onToggleSelect(item)}
          aria-label={`Select ${item.path}`}
          onClick={keepToControl}
          onDoubleClick={keepToControl}
        />
      )}
      <FileStatusBadge status={item.status} />
      <ChangedFilePath item={item} />
      <div className="ml-auto hidden shrink-0 items-center gap-1 group-focus-within:flex group-hover:flex">
        {isWorkingTree && (
          <RowActionButton
            label={t('repo.discard_file_quick')}
            onAction={() => onQuickDiscard(item)}
            className="hover:text-destructive"
          >
            {item.status === 'untracked' ? <TrashIcon /> : <RotateCcwIcon />}
          </RowActionButton>
        )}
        <RowActionButton label={t('repo.copy_file_path')} onAction={() => void copyPath()}>
          {copied ? <CheckIcon className="text-emerald-500" /> : <CopyIcon />}
        </RowActionButton>
        <span className="text-muted-foreground text-[10px] whitespace-nowrap">
          {t('repo.double_click_diff_hint')}
        </span>
      </div>
      {anchor(t('repo.double_click_diff_hint'))}
    </div>
  )
})
