import { CheckIcon, CopyIcon } from 'lucide-react'
import { type MouseEvent, useMemo } from 'react'
import { useTranslation } from 'react-i18next'
import { useOnDemandTooltip } from '@/components/ui/on-demand-tooltip'
import { mergeClasses } from '@/lib/merge-classes'
import { showToast } from '@/lib/show-toast'
import { useCopiedMark } from './use-copied-mark'

/** The texts of a hash button, looked up once by a list for all its rows. */
export interface CommitHashTexts {
  copy: string
  copied: string
  copyFailed: string
}

export function useCommitHashTexts(): CommitHashTexts {
  const { t } = useTranslation()
  return useMemo(
    () => ({
      copy: t('repo.copy_commit_hash'),
      copied: t('repo.commit_hash_copied'),
      copyFailed: t('repo.copy_failed'),
    }),
    [t],
  )
}

interface CommitHashButtonProps {
  hash: string
  className?: string
  /** Boxed style for the detail pane's header; the plain style fits the commit list. */
  badge?: boolean
}

/** The short hash; a click copies the full hash and never reaches the row around it. */
export function CommitHashButton(props: CommitHashButtonProps) {
  return <CommitHashButtonWithTexts {...props} texts={useCommitHashTexts()} />
}

/** `CommitHashButton` with its texts given, as a list's rows use it. */
export function CommitHashButtonWithTexts({
  hash,
  className = '',
  badge = false,
  texts,
}: CommitHashButtonProps & { texts: CommitHashTexts }) {
  const { copied, copy } = useCopiedMark()
  const { triggerProps, anchor } = useOnDemandTooltip()

  const onClick = async (event: MouseEvent) => {
    event.stopPropagation()
    triggerProps.onClick()
    if (await copy(hash)) showToast.success(texts.copied)
    else showToast.error(texts.copyFailed)
  }

  // The wrapper is the tooltip's anchor box: inside the button, a click on the tooltip would copy.
  return (
    <span className="relative inline-flex">
      <button
        type="button"
        aria-label={texts.copy}
        {...triggerProps}
        onClick={onClick}
        className={mergeClasses(
          'group/hash text-ink-muted inline-flex items-center gap-1 rounded font-mono text-xs',
          badge ? 'bg-muted border px-1.5 py-0.5' : 'hover:bg-accent px-1 py-0.5',
          className,
        )}
      >
        {hash.slice(0, 7)}
        {copied ? (
          <CheckIcon className="size-3 text-emerald-500" />
        ) : (
          <CopyIcon className="size-3 opacity-0 group-hover/hash:opacity-100" />
        )}
      </button>
      {anchor(copied ? texts.copied : texts.copy)}
    </span>
  )
}
