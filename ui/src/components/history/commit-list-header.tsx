import { memo } from 'react'
import { useTranslation } from 'react-i18next'

/** The column names, laid out on the same grid as the rows. */
export const CommitListHeader = memo(function CommitListHeader({
  graphShown,
}: {
  graphShown: boolean
}) {
  const { t } = useTranslation()
  return (
    <div className="bg-muted/30 text-muted-foreground grid shrink-0 items-center gap-4 border-b px-4 py-1.5 text-xs font-medium [grid-template-columns:var(--commit-columns)]">
      {graphShown && <span className="truncate">{t('repo.graph')}</span>}
      <span>Hash</span>
      <span className="truncate">{t('repo.message')}</span>
      <span className="truncate">{t('repo.author')}</span>
      <span className="truncate">{t('repo.date')}</span>
    </div>
  )
})
