import { CheckIcon, CopyIcon } from 'lucide-react'
import type { MouseEvent } from 'react'
import { useTranslation } from 'react-i18next'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'
import { mergeClasses } from '@/lib/merge-classes'
import { showToast } from '@/lib/show-toast'
import { useCopiedMark } from './use-copied-mark'

interface CommitHashButtonProps {
  hash: string
  className?: string
  /** Boxed style for the detail pane's header; the plain style fits the commit list. */
  badge?: boolean
}

/** The short hash; a click copies the full hash and never reaches the row around it. */
export function CommitHashButton({ hash, className = '', badge = false }: CommitHashButtonProps) {
  const { t } = useTranslation()
  const { copied, copy } = useCopiedMark()

  const onClick = async (event: MouseEvent) => {
    event.stopPropagation()
    if (await copy(hash)) showToast.success(t('repo.commit_hash_copied'))
    else showToast.error(t('repo.copy_failed'))
  }

  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          aria-label={t('repo.copy_commit_hash')}
          onClick={onClick}
          className={mergeClasses(
            'group/hash text-muted-foreground inline-flex items-center gap-1 rounded font-mono text-xs',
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
      </TooltipTrigger>
      <TooltipContent>
        {copied ? t('repo.commit_hash_copied') : t('repo.copy_commit_hash')}
      </TooltipContent>
    </Tooltip>
  )
}
