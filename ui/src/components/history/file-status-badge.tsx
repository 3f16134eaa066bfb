import {
  CopyIcon,
  FileIcon,
  FilePenIcon,
  FilePlusIcon,
  FileQuestionMarkIcon,
  FileSymlinkIcon,
  FileXIcon,
  type LucideIcon,
} from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { mergeClasses } from '@/lib/merge-classes'

interface StatusLook {
  icon: LucideIcon
  /** Text colour of the icon and the label; the label's border and fill are tints of its hue. */
  tone: string
  labelKey: string
}

const STATUS_LOOKS: Record<string, StatusLook> = {
  added: {
    icon: FilePlusIcon,
    tone: 'text-ink-emerald border-emerald-500/40 bg-emerald-500/10',
    labelKey: 'repo.status_added',
  },
  modified: {
    icon: FilePenIcon,
    tone: 'text-ink-amber border-amber-500/40 bg-amber-500/10',
    labelKey: 'repo.status_modified',
  },
  deleted: {
    icon: FileXIcon,
    tone: 'text-ink-rose border-rose-500/40 bg-rose-500/10',
    labelKey: 'repo.status_deleted',
  },
  untracked: {
    icon: FileQuestionMarkIcon,
    tone: 'text-ink-blue border-blue-500/40 bg-blue-500/10',
    labelKey: 'repo.status_untracked',
  },
  renamed: {
    icon: FileSymlinkIcon,
    tone: 'text-ink-cyan border-cyan-500/40 bg-cyan-500/10',
    labelKey: 'repo.status_renamed',
  },
  copied: {
    icon: CopyIcon,
    tone: 'text-ink-purple border-purple-500/40 bg-purple-500/10',
    labelKey: 'repo.status_copied',
  },
}

const OTHER_TONE = 'text-muted-foreground border-border bg-muted/50'

/** The icon and tinted label of a file's status; an unknown status is shown as it is. */
export function FileStatusBadge({ status }: { status: string }) {
  const { t } = useTranslation()
  const look = Object.hasOwn(STATUS_LOOKS, status) ? STATUS_LOOKS[status] : undefined
  const Icon = look?.icon ?? FileIcon
  const tone = look?.tone ?? OTHER_TONE
  return (
    <span data-status={status} className="inline-flex shrink-0 items-center gap-1.5">
      <Icon className={mergeClasses(tone, 'size-4 border-0 bg-transparent')} />
      <span
        className={mergeClasses(
          'min-w-[4.75rem] rounded border px-1.5 py-px text-center text-[10px] leading-4 font-medium',
          tone,
        )}
      >
        {look ? t(look.labelKey) : status}
      </span>
    </span>
  )
}
