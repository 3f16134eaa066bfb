import {
  ArrowDownIcon,
  ArrowUpIcon,
  CircleCheckIcon,
  GitBranchIcon,
  type LucideIcon,
  TrashIcon,
} from 'lucide-react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { mergeClasses } from '@/lib/merge-classes'
import { IsolatedName } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'

interface BranchLeafRowProps {
  /** The last segment of the branch's name. */
  name: string
  branch: BranchInfo
  /** Left padding in px. */
  indent: number
  onDeleteBranch?: (branch: BranchInfo) => void
  onSwitchBranch?: (branch: BranchInfo) => void
}

/** One branch of the tree: a double-click switches to it, the trash button asks to delete it. */
export function BranchLeafRow({
  name,
  branch,
  indent,
  onDeleteBranch,
  onSwitchBranch,
}: BranchLeafRowProps) {
  const { t } = useTranslation()
  const current = branch.is_current
  const ahead = branch.is_local ? branch.ahead : 0
  const behind = branch.is_local ? branch.behind : 0
  const switchHint = branch.is_local
    ? t('repo.double_click_to_switch')
    : t('repo.double_click_to_checkout')
  const title =
    visibleName(branch.name) +
    (current ? '' : ` (${switchHint})`) +
    (ahead > 0 ? ` [${t('repo.ahead', { count: ahead })}]` : '') +
    (behind > 0 ? ` [${t('repo.behind', { count: behind })}]` : '')

  return (
    <div
      title={title}
      aria-current={current || undefined}
      onDoubleClick={() => {
        if (!current) onSwitchBranch?.(branch)
      }}
      className={mergeClasses(
        'group flex min-w-0 cursor-default items-center gap-1.5 rounded-md border py-1 pr-2 text-sm select-none',
        current
          ? 'border-primary/30 bg-primary/10 font-medium'
          : 'hover:bg-muted/60 border-transparent',
      )}
      style={{ paddingLeft: indent }}
    >
      {current ? (
        <CircleCheckIcon className="text-primary size-3.5 shrink-0" strokeWidth={3} />
      ) : (
        <GitBranchIcon className="text-muted-foreground size-3.5 shrink-0" />
      )}
      <IsolatedName name={name} className="min-w-0 flex-1 truncate" />
      <TrackingCount
        count={ahead}
        title={t('repo.ahead', { count: ahead })}
        icon={ArrowUpIcon}
        className="text-ink-amber"
      />
      <TrackingCount
        count={behind}
        title={t('repo.behind', { count: behind })}
        icon={ArrowDownIcon}
        className="text-ink-sky"
      />
      {current ? (
        <span className="bg-primary text-primary-foreground shrink-0 rounded px-1 text-[10px] font-semibold">
          HEAD
        </span>
      ) : (
        branch.is_local &&
        onDeleteBranch && (
          <button
            type="button"
            title={t('repo.delete_branch')}
            aria-label={t('repo.delete_branch')}
            onClick={(event) => {
              event.stopPropagation()
              onDeleteBranch(branch)
            }}
            onDoubleClick={(event) => event.stopPropagation()}
            className="text-muted-foreground hover:text-destructive shrink-0 rounded p-0.5 opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
          >
            <TrashIcon className="size-3" />
          </button>
        )
      )}
    </div>
  )
}

interface TrackingCountProps {
  count: number
  title: string
  icon: LucideIcon
  className: string
}

/** An ahead or behind count; nothing for 0. */
function TrackingCount({ count, title, icon: Icon, className }: TrackingCountProps) {
  if (count === 0) return null
  return (
    <span
      title={title}
      className={mergeClasses('flex shrink-0 items-center text-[10px] font-medium', className)}
    >
      <Icon className="size-3" />
      {count}
    </span>
  )
}
