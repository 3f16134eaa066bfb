import { RefreshCwIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'

interface CommitListFooterProps {
  count: number
  hasMore: boolean
  loadingMore: boolean
  onLoadMore: () => void
}

/** Below the last row: the page being loaded, the button for the next one, or the end. */
export function CommitListFooter({ count, hasMore, loadingMore, onLoadMore }: CommitListFooterProps) {
  const { t } = useTranslation()
  if (!hasMore && count === 0) return null
  return (
    <div className="text-muted-foreground flex h-12 items-center justify-center text-xs">
      {!hasMore ? (
        <span>
          {t('repo.all_commits_loaded')} ({count})
        </span>
      ) : loadingMore ? (
        <span className="flex items-center gap-2">
          <RefreshCwIcon className="size-3.5 animate-spin" />
          {t('repo.loading_more')}
        </span>
      ) : (
        <Button variant="ghost" size="sm" className="text-xs" onClick={onLoadMore}>
          {t('repo.load_more')}
        </Button>
      )}
    </div>
  )
}
